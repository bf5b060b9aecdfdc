#pragma once

#include "editor/viewport/editor_paged_layout_measurement_snapshot.h"

#include <memory>

namespace orvel {

// One slot for a document's last finished paged measurement, shared by the paged layouts
// the editor makes for that document, so that showing the pages again for unchanged
// input measures no text row again.
class EditorPagedLayoutMeasurementCache {
public:
    // The stored snapshot when its key matches; otherwise the slot is emptied at once, so
    // a stale snapshot is never offered twice.
    std::shared_ptr<const EditorPagedLayoutMeasurementSnapshot> matching(const EditorPagedLayoutMeasurementKey &key);
    void store(std::shared_ptr<const EditorPagedLayoutMeasurementSnapshot> snapshot);
    bool isEmpty() const { return _snapshot == nullptr; }

private:
    std::shared_ptr<const EditorPagedLayoutMeasurementSnapshot> _snapshot;
};

} // namespace orvel
