#pragma once

#include "editor/controller/editor_row.h"
#include "editor/metrics/editor_text_metrics.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class EditorDocumentController;

// The whole-column counts of every open editor controller, made at most once per controller
// revision: the insights bar rebuilds on every keystroke and the counts walk every table cell.
// An entry goes with its controller. UI thread only.
class CreatorEditorMetricsCache {
public:
    // Rows with their counts, by index, and the sum of those counts.
    struct RowCounts {
        std::shared_ptr<const EditorRowList> rows;
        QList<EditorTextMetrics> counts;
        EditorTextMetrics sum;
        int carriageReturnEnds = 0;
    };

    static CreatorEditorMetricsCache &instance();

    // Counts every row of `rows`; reads nothing else, so it may run on a worker.
    static RowCounts countRows(std::shared_ptr<const EditorRowList> rows);

    // The stored counts while the controller's revision is the one they were made at; else
    // `compute` runs and its result is kept for this revision.
    EditorTextMetrics metricsFor(EditorDocumentController &controller, const std::function<EditorTextMetrics()> &compute);

    // The counts editorDocumentMetrics gives, kept per row, so that a keystroke counts only the
    // rows it replaced: rows are immutable objects, and a row separator is one white space that
    // no word, mark or joiner crosses.
    EditorTextMetrics columnMetrics(EditorDocumentController &controller);
    // The same once the controller's rows were counted (here or by `adopt`): only the rows
    // changed since are counted then; none before.
    std::optional<EditorTextMetrics> knownColumnMetrics(EditorDocumentController &controller);
    // Counts a worker made of rows the controller held: kept unless the controller's rows were
    // counted already. The next answer counts only the rows that changed since.
    void adopt(EditorDocumentController &controller, RowCounts counted);

private:
    struct Entry {
        std::weak_ptr<void> controllerLifetime;
        int revision = 0;
        EditorTextMetrics metrics;
        RowCounts rows;
    };
    Entry &_entry(EditorDocumentController &controller);

    QHash<const EditorDocumentController *, Entry> _entries;
};

} // namespace orvel
