#pragma once

#include "editor/controller/editor_editing_value.h"
#include "editor/controller/editor_input_lease.h"
#include "editor/controller/editor_row.h"

#include <memory>

namespace orvel {

class EditorDocumentController;

// What an edit prepared before an asynchronous wait remembers of its controller, so that
// applying it afterwards can prove nothing happened in between. A snapshot, not a
// reservation: it holds no lock.
class EditorPreparedEdit {
public:
    EditorDocumentController *controller() const { return _controller; }
    const std::shared_ptr<const EditorRowList> &baseRows() const { return _baseRows; }
    const EditorEditingValue &baseValue() const { return _baseValue; }
    int baseRevision() const { return _baseRevision; }
    const EditorInputCapability &capability() const { return _capability; }

    // The controller is alive, not disposed or composing, the capability is current and
    // the revision, the row list object and the value are those of the preparation.
    bool isCurrent() const;

protected:
    explicit EditorPreparedEdit(EditorDocumentController &controller);

private:
    EditorDocumentController *_controller;
    std::shared_ptr<const EditorRowList> _baseRows;
    EditorEditingValue _baseValue;
    int _baseRevision;
    EditorInputCapability _capability;
};

} // namespace orvel
