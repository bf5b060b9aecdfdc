#pragma once

namespace orvel {

class EditorDocumentController;

// Whether a table view's input is frozen for an editor transition, and for which controller:
// frozen from the start while its controller holds a lease, frozen again by a transition of
// that controller, thawed only once the controller holds no lease. A freeze, or a lease on the
// old controller, carries over when another controller takes the view over.
class EditorTransitionFreeze {
public:
    explicit EditorTransitionFreeze(EditorDocumentController &controller);

    bool isFrozen() const { return _frozen; }
    bool isFrozenFor(const EditorDocumentController &controller) const
    {
        return _frozen && _controller == &controller;
    }
    void followControllerChange(EditorDocumentController &previous, EditorDocumentController &next);
    // A transition of the view's own controller, holding a lease, unless frozen for another.
    bool maySuspend(const EditorDocumentController &configured, const EditorDocumentController &controller) const;
    // The view's own controller, lease released, that this freeze belongs to.
    bool mayResume(const EditorDocumentController &configured, const EditorDocumentController &controller) const;
    void freeze(EditorDocumentController &controller);
    void thaw();

private:
    bool _frozen = false;
    EditorDocumentController *_controller = nullptr;
};

} // namespace orvel
