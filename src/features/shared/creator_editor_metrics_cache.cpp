#include "features/shared/creator_editor_metrics_cache.h"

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

} // namespace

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
        const EditorRowList &rows = controller.rows();
        // A title ending in a carriage return would join the separator into one character.
        if (std::any_of(rows.begin(), rows.end(), [](const EditorRow &row) { return row.title().endsWith(u'\r'); }))
            return editorDocumentMetrics(controller);
        QHash<const void *, RowCount> &known = _entries[&controller].rows;
        QHash<const void *, RowCount> counted;
        counted.reserve(rows.size());
        EditorTextMetrics total{0, int(std::max<qsizetype>(0, rows.size() - 1)), 0};
        for (const EditorRow &row : rows) {
            const auto kept = known.constFind(row.identity());
            const RowCount count = kept != known.constEnd() ? *kept : RowCount{row, rowMetrics(row)};
            total = total + count.metrics;
            counted.insert(row.identity(), count);
        }
        known = std::move(counted);
        return total;
    });
}

} // namespace orvel
