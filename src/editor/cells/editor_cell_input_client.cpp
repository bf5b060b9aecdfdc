#include "editor/cells/editor_cell_input_client.h"

#include "editor/controller/editor_document_controller.h"

#include <utility>

namespace orvel {

EditorCellInputClient::EditorCellInputClient(const EditorDocumentController &controller,
                                             std::function<bool()> isActive)
    : _controller(&controller), _capability(controller.captureInputCapability()), _isActive(std::move(isActive))
{
}

bool EditorCellInputClient::isCurrent() const
{
    // The capability was taken from `_controller`, and never reaches a destroyed one.
    return _valid && _isActive() && _capability.isCurrent();
}

} // namespace orvel
