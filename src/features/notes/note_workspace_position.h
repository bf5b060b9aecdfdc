#pragma once

#include "core/utils/json.h"
#include "domain/document/positions/editor_view_position.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace orvel {

// Where an open note stood: its active column and each column's view, keyed by column id and
// anchored only to block identities, so the position survives reordering and copies of the
// note. The JSON form is what the notes store keeps per note.
class NoteWorkspacePosition {
public:
    using ColumnPositions = std::map<QString, EditorViewPosition>;

    NoteWorkspacePosition(std::optional<QString> activeColumnId, ColumnPositions columnPositions);

    const std::optional<QString> &activeColumnId() const { return _activeColumnId; }
    const ColumnPositions &columnPositions() const { return _columnPositions; }

    // {"version": 1, "active_column": …, "columns": {…}}; positions that are not portable and
    // anchored are left out.
    Json toJson(const QString &activeColumnId) const;

    // The positions of the live columns that can be kept, encoded with the given active column.
    static Json encode(const QString &activeColumnId, const QStringList &liveColumnIds,
                       const ColumnPositions &positions);
    // Never fails: anything it cannot read gives the first live column without positions.
    static NoteWorkspacePosition read(const std::optional<Json> &stored, const QStringList &liveColumnIds);

    // Every present anchor names a block by a valid identity, never a task.
    static bool isPortable(const EditorViewPosition &position);
    // Portable with at least one anchor.
    static bool isPortableAnchored(const EditorViewPosition &position);

private:
    std::optional<QString> _activeColumnId;
    ColumnPositions _columnPositions;
};

} // namespace orvel
