#include "features/shared/document/creator_editor_metrics_cache.h"

#include "editor/controller/editor_document_controller.h"
#include "features/shared/notifier_lifetime.h"

#include <algorithm>

namespace orvel {
namespace {

EditorTextMetrics rowMetrics(const EditorRow &row)
{
    EditorTextMetrics metrics = EditorTextMetrics::fromText(row.title());
    if (row.table())
        for (const DocumentTableRow &tableRow : row.table()->rows())
            for (const DocumentTableCell &cell : tableRow.cells())
                metrics = metrics + EditorTextMetrics::fromText(cell.text());
    return metrics;
}

EditorTextMetrics without(const EditorTextMetrics &sum, const EditorTextMetrics &part)
{
    return {sum.words - part.words, sum.characters - part.characters,
            sum.charactersWithoutWhitespace - part.charactersWithoutWhitespace};
}

// Brings `known` to `rows`: an edit replaces a run of rows, and the rows before and after it
// are the same objects, so only that run is counted again.
void advanceRowCounts(CreatorEditorMetricsCache::RowCounts &known, const std::shared_ptr<const EditorRowList> &rows)
{
    const EditorRowList empty;
    const EditorRowList &old = known.rows ? *known.rows : empty;
    const qsizetype prefix = old.commonPrefix(*rows);
    const qsizetype suffix = old.commonSuffix(*rows, prefix);
    for (qsizetype index = prefix; index < old.size() - suffix; ++index) {
        known.sum = without(known.sum, known.counts[index]);
        known.carriageReturnEnds -= old[index].title().endsWith(u'\r') ? 1 : 0;
    }
    QList<EditorTextMetrics> replaced;
    for (qsizetype index = prefix; index < rows->size() - suffix; ++index) {
        const EditorRow &row = (*rows)[index];
        replaced.append(rowMetrics(row));
        known.sum = known.sum + replaced.back();
        known.carriageReturnEnds += row.title().endsWith(u'\r') ? 1 : 0;
    }
    // A keystroke replaces a row by a row: its count changes in place.
    if (replaced.size() == old.size() - suffix - prefix)
        std::copy(replaced.cbegin(), replaced.cend(), known.counts.begin() + prefix);
    else
        known.counts = known.counts.mid(0, prefix) + replaced + known.counts.mid(old.size() - suffix);
    known.rows = rows;
}

} // namespace

CreatorEditorMetricsCache::RowCounts CreatorEditorMetricsCache::countRows(std::shared_ptr<const EditorRowList> rows)
{
    RowCounts counted;
    advanceRowCounts(counted, rows);
    return counted;
}

CreatorEditorMetricsCache &CreatorEditorMetricsCache::instance()
{
    static CreatorEditorMetricsCache cache;
    return cache;
}

CreatorEditorMetricsCache::Entry &CreatorEditorMetricsCache::_entry(EditorDocumentController &controller)
{
    // A gone controller's address may come back for a new one: its entry must not answer it.
    _entries.removeIf([](const auto &entry) { return entry.value().controllerLifetime.expired(); });
    auto found = _entries.find(&controller);
    if (found == _entries.end()) {
        found = _entries.insert(&controller, Entry{});
        found->controllerLifetime = notifierLifetime(controller);
        found->revision = controller.revision() - 1; // nothing counted yet
    }
    return *found;
}

EditorTextMetrics CreatorEditorMetricsCache::metricsFor(EditorDocumentController &controller,
                                                        const std::function<EditorTextMetrics()> &compute)
{
    Entry &entry = _entry(controller);
    if (entry.revision != controller.revision()) {
        entry.metrics = compute();
        entry.revision = controller.revision();
    }
    return entry.metrics;
}

EditorTextMetrics CreatorEditorMetricsCache::columnMetrics(EditorDocumentController &controller)
{
    return metricsFor(controller, [this, &controller] {
        RowCounts &known = _entries[&controller].rows;
        advanceRowCounts(known, controller.rowList());
        // A title ending in a carriage return would join the separator into one character.
        if (known.carriageReturnEnds > 0)
            return editorDocumentMetrics(controller);
        return known.sum + EditorTextMetrics{0, int(std::max<qsizetype>(0, known.rows->size() - 1)), 0};
    });
}

std::optional<EditorTextMetrics> CreatorEditorMetricsCache::knownColumnMetrics(EditorDocumentController &controller)
{
    if (!_entry(controller).rows.rows)
        return std::nullopt;
    return columnMetrics(controller);
}

void CreatorEditorMetricsCache::adopt(EditorDocumentController &controller, RowCounts counted)
{
    Entry &entry = _entry(controller);
    if (entry.rows.rows || !counted.rows)
        return;
    entry.rows = std::move(counted);
    entry.revision = controller.revision() - 1; // counted at an earlier revision, perhaps
}

} // namespace orvel
