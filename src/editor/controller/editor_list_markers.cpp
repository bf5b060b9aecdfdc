#include "editor/controller/editor_list_markers.h"

#include "core/utils/text.h"
#include "editor/controller/editor_text_algorithms.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool isBulletCharacter(QChar c) { return c == u'-' || c == u'*' || c == u'+'; }

// `^[-*+] \[[ xX]\]`: a dashed task box is a todo, not a bullet.
bool startsWithTaskBox(const QString &line)
{
    return line.size() >= 5 && isBulletCharacter(line[0]) && line[1] == u' ' && line[2] == u'['
        && (line[3] == u' ' || line[3] == u'x' || line[3] == u'X') && line[4] == u']';
}

// `^([0-9]{1,9})[.)] `
std::optional<EditorListMarker> numberedMarker(const QString &line)
{
    int digits = 0;
    while (digits < line.size() && isEcmaDigit(line[digits].unicode()))
        ++digits;
    // Nine digits always fit an int, ten may not. The size check also covers the two reads that
    // follow the digits.
    if (digits < 1 || digits > 9 || digits + 1 >= line.size())
        return std::nullopt;
    if ((line[digits] != u'.' && line[digits] != u')') || line[digits + 1] != u' ')
        return std::nullopt;
    // For "12. x" this gives length 4, counting the dot and the blank, and number 12.
    return EditorListMarker{DocumentListStyle::numbered, digits + 2, line.left(digits).toInt()};
}

qsizetype leadingWhiteSpace(const QString &line)
{
    qsizetype length = 0;
    while (length < line.size() && isUnicodeWhiteSpace(line[length].unicode()))
        ++length;
    return length;
}

} // namespace

std::optional<EditorListMarker> parseEditorListMarker(const QString &line)
{
    if (line.startsWith(u"\u2022 "_s))
        return EditorListMarker{DocumentListStyle::bullet, 2, std::nullopt};
    if (line.size() >= 2 && isBulletCharacter(line[0]) && line[1] == u' ') {
        if (startsWithTaskBox(line))
            return std::nullopt;
        return EditorListMarker{DocumentListStyle::bullet, 2, std::nullopt};
    }
    return numberedMarker(line);
}

QString editorCellPasteText(const QString &cellText, int caret, const QString &pasted)
{
    if (caret == 0 || (caret > 0 && caret <= cellText.size() && cellText[caret - 1] == u'\n'))
        return editorCellTextFromPastedLists(pasted);
    return pasted;
}

QString editorCellTextFromPastedLists(const QString &pasted)
{
    QStringList lines = normalizeLineEndings(pasted).split(u'\n');
    bool changed = false;
    std::optional<int> previousNumber;
    for (QString &line : lines) {
        // Indentation is dropped only from lines that have a marker; a plain line is skipped below
        // and keeps its own.
        const QString stripped = line.mid(leadingWhiteSpace(line));
        const std::optional<EditorListMarker> marker = parseEditorListMarker(stripped);
        if (!marker || marker->style == DocumentListStyle::bullet) {
            previousNumber.reset();
            if (!marker)
                continue;
            line = u"\u2022 "_s + stripped.mid(marker->length);
            changed = true;
            continue;
        }
        // Within a run only the first number counts: "3. a", "7. b" become "3. a", "4. b". A
        // bullet or plain line ends the run, and the next numbered line starts from its own
        // number.
        const int number = previousNumber ? *previousNumber + 1 : *marker->number;
        previousNumber = number;
        line = QString::number(number) + u". "_s + stripped.mid(marker->length);
        changed = true;
    }
    // Without a marker the paste is returned as it came, its original line endings included.
    return changed ? lines.join(u'\n') : pasted;
}

QList<EditorCellListInputEdit> editorCellListStyleEdits(const QString &cellText, DocumentListStyle style)
{
    const QStringList lines = cellText.split(u'\n');
    QList<std::optional<EditorListMarker>> markers;
    bool everyLineHasStyle = true;
    for (const QString &line : lines) {
        markers.push_back(parseEditorListMarker(line));
        everyLineHasStyle = everyLineHasStyle && markers.last() && markers.last()->style == style;
    }
    // Numbered lines count as having the style whatever their numbers are, so "1. a", "5. b" loses
    // its markers instead of being renumbered.
    const bool remove = style == DocumentListStyle::none || everyLineHasStyle;
    QList<EditorCellListInputEdit> edits;
    int offset = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int length = markers[i] ? markers[i]->length : 0;
        const QString wanted = remove                                 ? QString()
                             : style == DocumentListStyle::bullet ? u"\u2022 "_s
                                                                  : QString::number(i + 1) + u". "_s;
        if (lines[i].left(length) != wanted)
            edits.push_front({offset, offset + length, wanted});
        // The extra one is the line break that split removed.
        offset += static_cast<int>(lines[i].size()) + 1;
    }
    return edits;
}

} // namespace orvel
