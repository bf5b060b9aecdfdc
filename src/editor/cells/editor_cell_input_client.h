#pragma once

#include "editor/controller/editor_input_lease.h"

#include <functional>

namespace orvel {

class EditorDocumentController;

// One opening of a table cell editor's input method connection. Input that arrives for it is
// applied only while it is current: not invalidated, its editor still active for it, and the
// document controller's input capability taken when it opened still current, so text typed
// into an older opening, or across an input suspension, is dropped.
class EditorCellInputClient {
public:
    EditorCellInputClient(const EditorDocumentController &controller, std::function<bool()> isActive);

    const EditorDocumentController *controller() const { return _controller; }
    bool isCurrent() const;
    void invalidate() { _valid = false; }

private:
    const EditorDocumentController *_controller;
    EditorInputCapability _capability;
    std::function<bool()> _isActive;
    bool _valid = true;
};

} // namespace orvel
