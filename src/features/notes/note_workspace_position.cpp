/*
 * Turns the view positions of a note's columns, and which column was active, into JSON and back.
 * encode() filters by the live columns and writes through toJson(); read() checks the stored shape
 * and filters again, since columns may have gone in between. Both sides keep just positions tied
 * to a block by a valid identity.
 */
#include "features/notes/note_workspace_position.h"

namespace orvel {
namespace {

// A missing anchor passes, as it has nothing that could fail to carry over; a task anchor is
// refused even with a valid block id.
bool anchorIsPortable(const std::optional<EditorTextAnchor> &anchor)
{
    return !anchor || (!anchor->taskId() && anchor->blockId() && isValidPortableIdentity(*anchor->blockId()));
}

} // namespace

NoteWorkspacePosition::NoteWorkspacePosition(std::optional<QString> activeColumnId, ColumnPositions columnPositions)
    : _activeColumnId(std::move(activeColumnId)), _columnPositions(std::move(columnPositions))
{
}

bool NoteWorkspacePosition::isPortable(const EditorViewPosition &position)
{
    return anchorIsPortable(position.top) && anchorIsPortable(position.base) && anchorIsPortable(position.extent);
}

// A position with no anchors is portable but says nothing about a place, so it is not worth
// storing.
bool NoteWorkspacePosition::isPortableAnchored(const EditorViewPosition &position)
{
    return isPortable(position) && (position.top || position.base || position.extent);
}

// Writes exactly the three keys that read() demands; adding one here makes read() reject the
// result.
Json NoteWorkspacePosition::toJson(const QString &activeColumnId) const
{
    Json columns = Json::object();
    for (const auto &[columnId, position] : _columnPositions) {
        if (isPortableAnchored(position))
            columns[jsonString(columnId)] = position.toJson();
    }
    Json result = Json::object();
    result["version"] = 1;
    result["active_column"] = jsonString(activeColumnId);
    result["columns"] = std::move(columns);
    return result;
}

// The active id is stored unchecked; read() replaces it if its column is not live.
Json NoteWorkspacePosition::encode(const QString &activeColumnId, const QStringList &liveColumnIds,
                                   const ColumnPositions &positions)
{
    ColumnPositions kept;
    for (const auto &[columnId, position] : positions) {
        if (liveColumnIds.contains(columnId) && isPortableAnchored(position))
            kept.emplace(columnId, position);
    }
    return NoteWorkspacePosition(activeColumnId, std::move(kept)).toJson(activeColumnId);
}

// A wrong overall shape discards everything, while a bad column entry is dropped alone. With live
// columns a and b, and stored positions for a and c with c active, a keeps its position and
// becomes active.
NoteWorkspacePosition NoteWorkspacePosition::read(const std::optional<Json> &stored, const QStringList &liveColumnIds)
{
    // With no live columns there is no active column either.
    const std::optional<QString> first = liveColumnIds.isEmpty() ? std::nullopt : std::optional(liveColumnIds.first());
    if (!stored || !stored->is_object() || stored->size() != 3 || !stored->contains("version")
        || !stored->contains("active_column") || !stored->contains("columns"))
        return NoteWorkspacePosition(first, {});
    const Json &version = (*stored)["version"];
    const Json &active = (*stored)["active_column"];
    const Json &columns = (*stored)["columns"];
    // The version must be an integer, so 1.0 is rejected like 2.
    if (!version.is_number_integer() || version.get<qint64>() != 1 || !active.is_string() || !columns.is_object())
        return NoteWorkspacePosition(first, {});

    ColumnPositions positions;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        const QString columnId = jsonText(it.key());
        if (!liveColumnIds.contains(columnId))
            continue;
        const std::optional<EditorViewPosition> position = EditorViewPosition::fromJson(it.value());
        if (position && isPortableAnchored(*position))
            positions.emplace(columnId, *position);
    }
    const QString activeId = jsonText(active.get<std::string>());
    return NoteWorkspacePosition(liveColumnIds.contains(activeId) ? std::optional(activeId) : first,
                                 std::move(positions));
}

} // namespace orvel
