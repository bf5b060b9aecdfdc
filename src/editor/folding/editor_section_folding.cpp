/*
 * Turns a flat row list into heading sections and works out which rows the folded ones hide. A new
 * row list rebuilds the sections only when a heading or the row count changed; folding and
 * revealing then alter just the set of collapsed keys. Each such change ends in one pass that
 * recomputes the hidden rows and raises the version.
 */
#include "editor/folding/editor_section_folding.h"

#include "editor/controller/editor_row_replacement.h"

#include <algorithm>

namespace orvel {

namespace {

// Levels outside 1 to 3 count as 0, so such rows neither start nor end a section.
int headingLevel(const EditorRow &row)
{
    const int level = row.textFormat().headingLevel();
    return level >= 1 && level <= 3 ? level : 0;
}

// Whether the sections and the rows they hide stay where they were: as many rows, and every
// row the change replaced keeps its key and whether and how deep it is a heading.
bool keepsSections(const EditorRowList &before, const EditorRowList &after)
{
    if (before.size() != after.size())
        return false;
    const EditorRowReplacement change = editorRowsDifference(before, after);
    for (int i = change.first; i < change.end; ++i) {
        const EditorRow &row = change.rows[i - change.first];
        if (before[i].key() != row.key() || headingLevel(before[i]) != headingLevel(row))
            return false;
    }
    return true;
}

} // namespace

void EditorSectionFolding::updateRows(const std::shared_ptr<const EditorRowList> &rows)
{
    if (rows == _rows)
        return;
    // Must run before the assignment below, while _rows still holds the old list.
    const bool kept = keepsSections(*_rows, *rows);
    _rows = rows;
    if (kept)
        return;
    const EditorRowList &list = *_rows;
    const auto level = [&list](int index) { return headingLevel(list[index]); };
    QList<int> stack;
    QHash<int, int> ends; // heading index to its exclusive end
    for (int i = 0; i < list.size(); ++i) {
        if (level(i) == 0)
            continue;
        // The stack holds open headings of strictly rising level. For levels 1, 2, 0, 2, 1 in rows
        // 0 to 4, row 3 ends the section of row 1, and row 4 ends those of rows 3 and 0.
        while (!stack.isEmpty() && level(stack.last()) >= level(i))
            ends.insert(stack.takeLast(), i);
        stack.push_back(i);
    }
    for (const int index : stack)
        ends.insert(index, static_cast<int>(list.size()));
    _sections.clear();
    _headingKeys.clear();
    for (auto it = ends.cbegin(); it != ends.cend(); ++it) {
        if (it.value() > it.key() + 1) {
            _sections.insert(list[it.key()].localKey(), {it.key(), it.value()});
            _headingKeys.insert(list[it.key()].localKey());
        }
    }
    // A fold is forgotten once its heading has no rows below it; the rebuild relies on every
    // collapsed key having a section.
    _collapsed.removeIf([this](int key) { return !_sections.contains(key); });
    _rebuildHiddenRows();
}

bool EditorSectionFolding::toggle(int headingKey)
{
    if (!_sections.contains(headingKey))
        return false;
    if (!_collapsed.remove(headingKey))
        _collapsed.insert(headingKey);
    _rebuildHiddenRows();
    return true;
}

bool EditorSectionFolding::revealRows(int start, int end)
{
    if (end < start)
        return false;
    bool changed = false;
    // Iterates over a copy, because the loop removes keys from _collapsed.
    for (const int key : QSet<int>(_collapsed)) {
        const EditorHeadingSection &section = _sections.value(key);
        // The heading itself stays visible, so with heading 2 and end 6, revealing row 2 opens
        // nothing while row 5 does.
        if (section.endIndex > start && section.headingIndex < end) {
            _collapsed.remove(key);
            changed = true;
        }
    }
    if (changed)
        _rebuildHiddenRows();
    return changed;
}

void EditorSectionFolding::_rebuildHiddenRows()
{
    QSet<int> hidden;
    int limit = 0;
    for (int i = 0; i < _rows->size(); ++i) {
        const int key = (*_rows)[i].localKey();
        if (i < limit)
            hidden.insert(key);
        // Set after the check above, so a folded heading is not hidden by its own fold. The
        // maximum keeps an outer fold to row 9 from being cut short by an inner one to row 5.
        if (_collapsed.contains(key))
            limit = std::max(limit, _sections.value(key).endIndex);
    }
    _hiddenRowKeys = std::move(hidden);
    ++_version;
}

} // namespace orvel
