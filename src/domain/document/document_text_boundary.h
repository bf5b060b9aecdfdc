#pragma once

#include <QString>

namespace orvel {

// Whether an offset of a text lies between whole characters: from 0 to the length
// and not between the two halves of a surrogate pair.
bool isDocumentTextBoundary(const QString &text, qsizetype offset);

// The changed middle of an edit whose range the caller does not know: [start, oldEnd)
// of the old text became [start, newEnd) of the new one, every end on a boundary.
struct DocumentTextEdit {
    int start = 0;
    int oldEnd = 0;
    int newEnd = 0;
};
DocumentTextEdit findDocumentTextEdit(const QString &oldText, const QString &newText);

} // namespace orvel
