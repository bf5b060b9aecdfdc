/*
 * Checks successive contents by difference: the new columns are compared with the last accepted
 * ones, and only the changed block ranges update the id counts and have their depths checked. The
 * counts must describe exactly the content in _last, so any refusal drops _last. The following
 * call then rebuilds everything through the full constructor.
 */
#include "domain/document/incremental_text_document_content.h"

#include <algorithm>

namespace orvel {

TextDocumentContent IncrementalTextDocumentContent::next(QList<TextDocumentColumn> columns)
{
    const std::optional<QList<ChangedRange>> ranges = _changedRanges(columns);
    // Nothing comparable is held, or the columns themselves changed, so the whole content is
    // checked and counted again.
    if (!ranges)
        return _restart(std::move(columns));
    for (const ChangedRange &range : *ranges) {
        const QList<TextDocumentBlock> &before = _last->columns()[range.column].blocks();
        const QList<TextDocumentBlock> &after = columns[range.column].blocks();
        // Old ids leave before new ones enter, so an edited block that keeps its id goes from 1 to
        // 0 and back to 1 without counting as repeated.
        for (qsizetype i = range.first; i < range.oldEnd; ++i)
            _release(before[i]);
        for (qsizetype i = range.first; i < range.newEnd; ++i)
            _claim(after[i]);
    }
    // Judged only after all ranges are applied: a block moved from a later column to an earlier
    // one is briefly counted twice until its old range is released.
    bool holds = _repeatedIds == 0;
    for (qsizetype i = 0; holds && i < ranges->size(); ++i)
        holds = _depthsHold(columns[(*ranges)[i].column].blocks(), (*ranges)[i]);
    if (!holds) {
        // The counts now describe neither content; the next call counts afresh.
        _last.reset();
        throw textDocumentContentError();
    }
    _last = TextDocumentContent(TextDocumentContent::Checked{}, std::move(columns));
    return *_last;
}

TextDocumentContent IncrementalTextDocumentContent::_restart(QList<TextDocumentColumn> columns)
{
    // Cleared before the constructor runs, so if it throws, no stale content or counts remain and
    // the next call starts afresh too.
    _last.reset();
    _idCounts.clear();
    _repeatedIds = 0;
    TextDocumentContent content(std::move(columns));
    for (const TextDocumentColumn &column : content.columns()) {
        _claim(column.id());
        for (const TextDocumentBlock &block : column.blocks())
            _claim(block);
    }
    _last = content;
    return content;
}

std::optional<QList<IncrementalTextDocumentContent::ChangedRange>>
IncrementalTextDocumentContent::_changedRanges(const QList<TextDocumentColumn> &columns) const
{
    if (!_last || columns.size() != _last->columns().size())
        return std::nullopt;
    QList<ChangedRange> ranges;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const TextDocumentColumn &before = _last->columns()[c];
        const TextDocumentColumn &after = columns[c];
        // A column of another id changes the ids to count; rare enough to count afresh.
        if (after.id() != before.id())
            return std::nullopt;
        const QList<TextDocumentBlock> &old = before.blocks();
        const QList<TextDocumentBlock> &now = after.blocks();
        if (now.isSharedWith(old))
            continue;
        // Example: old A B C D and new A X C D give prefix 1 and suffix 2, so old [1, 2) became
        // new [1, 2).
        const qsizetype shorter = std::min(old.size(), now.size());
        qsizetype prefix = 0;
        while (prefix < shorter && now[prefix].isSharedWith(old[prefix]))
            ++prefix;
        qsizetype suffix = 0;
        // Limiting the suffix to what the prefix left keeps the two from overlapping: old A A and
        // new A give prefix 1 and suffix 0, so old [1, 2) became the empty [1, 1).
        while (suffix < shorter - prefix && now[now.size() - 1 - suffix].isSharedWith(old[old.size() - 1 - suffix]))
            ++suffix;
        // The lists have separate storage but hold the same blocks, so there is nothing to
        // recheck.
        if (prefix == now.size() && prefix == old.size())
            continue;
        ranges.push_back({c, prefix, old.size() - suffix, now.size() - suffix});
    }
    return ranges;
}

bool IncrementalTextDocumentContent::_depthsHold(const QList<TextDocumentBlock> &blocks,
                                                 const ChangedRange &range) const
{
    // The blocks before the range and after it kept their neighbours, so only the new
    // blocks and the first one after them can break the rule.
    const qsizetype last = std::min(range.newEnd, blocks.size() - 1);
    // Starting at -1 forces the first block to depth 0. After depth 1, a depth of 2 passes and 3
    // fails, while any decrease is allowed. An emptied column gives last = -1 and skips the loop.
    for (qsizetype i = range.first; i <= last; ++i) {
        const int previousDepth = i == 0 ? -1 : blocks[i - 1].depth();
        if (blocks[i].depth() > previousDepth + 1)
            return false;
    }
    return true;
}

void IncrementalTextDocumentContent::_claim(const QString &id)
{
    // Only the step from 1 to 2 adds a repeated id; a third occurrence leaves the number
    // unchanged, mirroring the step from 2 to 1 in _release.
    if (++_idCounts[id] == 2)
        ++_repeatedIds;
}

void IncrementalTextDocumentContent::_release(const QString &id)
{
    // The id must have been claimed before, since the iterator is used without an end check.
    // Entries reaching 0 are erased so the hash holds current ids only.
    const auto found = _idCounts.find(id);
    if (--*found == 1)
        --_repeatedIds;
    else if (*found == 0)
        _idCounts.erase(found);
}

void IncrementalTextDocumentContent::_claim(const TextDocumentBlock &block)
{
    _claim(block.id());
    // Table identities share one count with block and column ids, so a clash between any of them
    // is a repeat.
    if (block.tableData())
        for (const QString &id : block.tableData()->identities())
            _claim(id);
}

void IncrementalTextDocumentContent::_release(const TextDocumentBlock &block)
{
    _release(block.id());
    if (block.tableData())
        for (const QString &id : block.tableData()->identities())
            _release(id);
}

} // namespace orvel
