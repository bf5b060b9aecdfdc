#pragma once

#include "editor/controller/editor_prepared_edit.h"

namespace orvel {

// A replacement worked out from matches found earlier: the rows and value to install,
// only while its controller is still as it was when it was prepared.
class EditorPreparedTextReplacement : public EditorPreparedEdit {
public:
    const EditorRowList &rows() const { return _rows; }
    const EditorEditingValue &value() const { return _value; }
    // The matches whose text actually changes.
    int replacementCount() const { return _replacementCount; }

private:
    friend class EditorDocumentController;
    EditorPreparedTextReplacement(EditorDocumentController &controller, EditorRowList rows,
                                  EditorEditingValue value, int replacementCount)
        : EditorPreparedEdit(controller), _rows(std::move(rows)), _value(std::move(value)),
          _replacementCount(replacementCount)
    {
    }

    EditorRowList _rows;
    EditorEditingValue _value;
    int _replacementCount;
};

} // namespace orvel
