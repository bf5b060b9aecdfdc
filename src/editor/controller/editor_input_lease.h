#pragma once

#include <memory>

namespace orvel {

class EditorDocumentController;

// The handle of one input suspension; releasing it ends that suspension once.
class EditorInputLease {
public:
    EditorDocumentController *controller() const { return _controller; }
    bool released() const { return _released; }
    void release();

private:
    friend class EditorDocumentController;
    explicit EditorInputLease(EditorDocumentController *controller) : _controller(controller) {}
    void detach()
    {
        _released = true;
        _controller = nullptr;
    }

    EditorDocumentController *_controller = nullptr;
    bool _released = false;
};

// Captured before asynchronous work: the work applies its result only while the
// capability is still current. It never keeps a destroyed controller reachable.
class EditorInputCapability {
public:
    bool isCurrent() const;
    bool isCurrentFor(const EditorDocumentController &controller) const;
    int generation() const { return _generation; }

private:
    friend class EditorDocumentController;
    EditorInputCapability(std::weak_ptr<EditorDocumentController *const> controller, int generation)
        : _controller(std::move(controller)), _generation(generation)
    {
    }

    std::weak_ptr<EditorDocumentController *const> _controller;
    int _generation = 0;
};

} // namespace orvel
