#pragma once

#include "core/utils/change_notifier.h"
#include "editor/controller/editor_editing_value.h"

#include <utility>

namespace orvel {

// The editing value of one table cell editor: owned by the table view that edits the cell,
// read and listened to by the cell that shows it. Listeners hear only of real changes.
class EditorCellValueNotifier : public ChangeNotifier {
public:
    explicit EditorCellValueNotifier(EditorEditingValue value = {}) : _value(std::move(value)) {}

    const EditorEditingValue &value() const { return _value; }
    void setValue(EditorEditingValue value)
    {
        if (value == _value)
            return;
        _value = std::move(value);
        notifyListeners();
    }

private:
    EditorEditingValue _value;
};

} // namespace orvel
