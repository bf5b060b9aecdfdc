#pragma once

#include "editor/metrics/editor_text_metrics.h"

#include <QHash>
#include <functional>
#include <memory>

namespace orvel {

class EditorDocumentController;

// The whole-column counts of every open editor controller, made at most once per controller
// revision: the insights bar rebuilds on every keystroke and the counts walk every table cell.
// An entry goes with its controller. UI thread only.
class CreatorEditorMetricsCache {
public:
    static CreatorEditorMetricsCache &instance();

    // The stored counts while the controller's revision is the one they were made at; else
    // `compute` runs and its result is kept for this revision.
    EditorTextMetrics metricsFor(EditorDocumentController &controller, const std::function<EditorTextMetrics()> &compute);

private:
    struct Entry {
        std::weak_ptr<void> controllerLifetime;
        int revision = 0;
        EditorTextMetrics metrics;
    };
    QHash<const EditorDocumentController *, Entry> _entries;
};

} // namespace orvel
