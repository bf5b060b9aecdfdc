/*
 * Records a controller's rows, value, revision and input capability when an edit is prepared, and
 * later compares them with the live controller.
 */
#include "editor/controller/editor_prepared_edit.h"

#include "editor/controller/editor_document_controller.h"

namespace orvel {

EditorPreparedEdit::EditorPreparedEdit(EditorDocumentController &controller)
    : _controller(&controller), _baseRows(controller.rowList()),
      _baseValue(controller.value()), _baseRevision(controller.revision()),
      _capability(controller.captureInputCapability())
{
}

bool EditorPreparedEdit::isCurrent() const
{
    // The capability first: it alone knows whether the controller still exists.
    if (!_capability.isCurrent())
        return false;
    EditorDocumentController &controller = *_controller;
    // Row lists are compared as shared pointers, so a rebuilt list of equal rows already counts as
    // a change.
    return !controller.compositionIsActive() && controller.revision() == _baseRevision
        && controller.rowList() == _baseRows && controller.value() == _baseValue;
}

} // namespace orvel
