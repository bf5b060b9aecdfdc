#include "editor/folding/editor_section_folding.h"

#include <algorithm>

namespace orvel {

void EditorSectionFolding::updateRows(const std::shared_ptr<const EditorRowList> &rows)
{
    if (rows == _rows)
        return;
    _rows = rows;
    const EditorRowList &list = *_rows;
    const auto level = [&list](int index) { return list[index].textFormat().headingLevel(); };
    QList<int> stack;
    QHash<int, int> ends; // heading index to its exclusive end
    for (int i = 0; i < list.size(); ++i) {
        if (level(i) < 1 || level(i) > 3)
            continue;
        while (!stack.isEmpty() && level(stack.last()) >= level(i))
            ends.insert(stack.takeLast(), i);
        stack.push_back(i);
    }
    for (const int index : stack)
        ends.insert(index, static_cast<int>(list.size()));
    _sections.clear();
    for (auto it = ends.cbegin(); it != ends.cend(); ++it)
        if (it.value() > it.key() + 1)
            _sections.insert(list[it.key()].localKey(), {it.key(), it.value()});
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
    for (const int key : QSet<int>(_collapsed)) {
        const EditorHeadingSection &section = _sections.value(key);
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
        if (_collapsed.contains(key))
            limit = std::max(limit, _sections.value(key).endIndex);
    }
    _hiddenRowKeys = std::move(hidden);
    ++_version;
}

} // namespace orvel
