/*
 * Keeps one set of text counts per live editor controller and recomputes them when the
 * controller's revision differs from the stored one. Each lookup first drops the entries of
 * controllers that are gone.
 */
#include "features/shared/creator_editor_metrics_cache.h"

#include "editor/controller/editor_document_controller.h"
#include "features/shared/notifier_lifetime.h"

namespace orvel {

CreatorEditorMetricsCache &CreatorEditorMetricsCache::instance()
{
    static CreatorEditorMetricsCache cache;
    return cache;
}

EditorTextMetrics CreatorEditorMetricsCache::metricsFor(EditorDocumentController &controller,
                                                        const std::function<EditorTextMetrics()> &compute)
{
    // A gone controller's address may come back for a new one: its entry must not answer it.
    _entries.removeIf([](const auto &entry) { return entry.value().controllerLifetime.expired(); });
    auto found = _entries.find(&controller);
    if (found != _entries.end() && found->revision == controller.revision())
        return found->metrics;
    // `found` is used again after this call, so `compute` must not call back into the cache: an
    // insert or removal there would invalidate the iterator.
    const EditorTextMetrics metrics = compute();
    if (found != _entries.end()) {
        found->revision = controller.revision();
        found->metrics = metrics;
    } else {
        _entries.insert(&controller, {notifierLifetime(controller), controller.revision(), metrics});
    }
    return metrics;
}

} // namespace orvel
