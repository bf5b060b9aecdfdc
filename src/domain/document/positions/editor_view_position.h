#pragma once

#include "core/utils/json.h"
#include "domain/document/positions/editor_text_affinity.h"
#include "domain/document/positions/editor_text_anchor.h"

#include <QList>
#include <optional>
#include <utility>

namespace orvel {

// Where one column's view and selection were, in anchors that survive edits elsewhere.
struct EditorViewPosition {
    std::optional<EditorTextAnchor> top{};
    std::optional<EditorTextAnchor> base{};
    std::optional<EditorTextAnchor> extent{};
    double intraRowFraction = 0.0; // 0..1 into the top row
    EditorTextAffinity affinity = EditorTextAffinity::downstream;

    Json toJson() const;
    static std::optional<EditorViewPosition> fromJson(const Json &value);

    bool operator==(const EditorViewPosition &other) const = default;
};

// The view positions of every column of a document and which column was active.
struct EditorWorkspacePosition {
    int activeColumn = 0;
    QList<std::pair<int, EditorViewPosition>> columns{}; // in insertion order

    Json toJson() const;
    static std::optional<EditorWorkspacePosition> fromJson(const Json &value);

    bool operator==(const EditorWorkspacePosition &other) const = default;
};

} // namespace orvel
