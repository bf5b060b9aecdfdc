/*
 * Keeps one measurement for reuse under a matching key; after a miss the caller has to measure and
 * store again before a later lookup can succeed.
 */
#include "editor/viewport/editor_paged_layout_measurement_cache.h"

#include <utility>

namespace orvel {

std::shared_ptr<const EditorPagedLayoutMeasurementSnapshot>
EditorPagedLayoutMeasurementCache::matching(const EditorPagedLayoutMeasurementKey &key)
{
    if (_snapshot && _snapshot->key.matches(key))
        return _snapshot;
    _snapshot = nullptr;
    return nullptr;
}

void EditorPagedLayoutMeasurementCache::store(std::shared_ptr<const EditorPagedLayoutMeasurementSnapshot> snapshot)
{
    _snapshot = std::move(snapshot);
}

} // namespace orvel
