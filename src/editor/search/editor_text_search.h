#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace orvel {

// One match of a search: [start, end) in the searched string, or in a column's joined
// text when handed to a replacement or to the painter.
struct EditorTextMatch {
    int start = 0;
    int end = 0;

    bool operator==(const EditorTextMatch &other) const = default;
};

size_t qHash(const EditorTextMatch &match, size_t seed = 0);
QString toString(const EditorTextMatch &match);

// One match inside a document column. Offsets are relative to `text`, the exact string
// that was searched (a row title or a cell text), so a match never spans two rows or two
// cells; a cell match names its table and cell, a title match neither.
struct EditorContentMatch {
    int rowKey = 0;
    QString text{};
    int start = 0;
    int end = 0;
    std::optional<QString> tableId{};
    std::optional<QString> cellId{};

    bool operator==(const EditorContentMatch &other) const = default;
};

// Literal, non-overlapping matches from left to right, ascending. Case-insensitive
// matching folds as Turkish text wants it (İ with i, I with ı) and every other character by
// Unicode simple case folding; an empty, multi-line or malformed query finds nothing, and
// matches that would split a surrogate pair are left out.
QList<EditorTextMatch> findEditorTextMatches(const QString &text, const QString &query, bool caseSensitive);
// No unpaired surrogate.
bool isEditorSearchTextValid(const QString &text);
// None of LF, CR, U+2028 and U+2029.
bool isEditorSearchSingleLine(QStringView text);

} // namespace orvel
