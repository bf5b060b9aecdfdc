/*
 * Finds the changed middle of two texts by trimming the common start and then the common end, and
 * widens the result until no surrogate pair is cut.
 */
#include "domain/document/document_text_boundary.h"

namespace orvel {

bool isDocumentTextBoundary(const QString &text, qsizetype offset)
{
    if (offset < 0 || offset > text.size())
        return false;
    if (offset == 0 || offset == text.size())
        return true;
    return !(text.at(offset - 1).isHighSurrogate() && text.at(offset).isLowSurrogate());
}

DocumentTextEdit findDocumentTextEdit(const QString &oldText, const QString &newText)
{
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    qsizetype prefix = 0;
    while (prefix < shorter && oldText.at(prefix) == newText.at(prefix))
        ++prefix;
    // Two emoji with the same high half and different low halves stop the match inside a pair;
    // offset 0 ends this walk at the latest.
    while (!(isDocumentTextBoundary(oldText, prefix) && isDocumentTextBoundary(newText, prefix)))
        --prefix;

    qsizetype oldEnd = oldText.size();
    qsizetype newEnd = newText.size();
    // Stopping at prefix keeps a unit from counting twice: "aa" to "aaa" gives start 2, oldEnd 2,
    // newEnd 3.
    while (oldEnd > prefix && newEnd > prefix && oldText.at(oldEnd - 1) == newText.at(newEnd - 1)) {
        --oldEnd;
        --newEnd;
    }
    // The suffixes are equal, so both ends reach their text's length together.
    while (!(isDocumentTextBoundary(oldText, oldEnd) && isDocumentTextBoundary(newText, newEnd))) {
        ++oldEnd;
        ++newEnd;
    }
    return {static_cast<int>(prefix), static_cast<int>(oldEnd), static_cast<int>(newEnd)};
}

} // namespace orvel
