#pragma once

#include "core/utils/enum_table.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// What a note link points at: a category or a content idea of the creator workspace.
enum class NoteLinkKind { category, creatorIdea };

// The stored and wire code of each kind.
template <>
struct EnumTable<NoteLinkKind> {
    static constexpr EnumEntry<NoteLinkKind> entries[] = {
        {NoteLinkKind::category, u"category"},
        {NoteLinkKind::creatorIdea, u"creator_idea"},
    };
};

// The sync id of a note or a link target as a link may use it: 1 to 256 UTF-16 code
// units, none at or below U+0020, no U+007F and no unpaired surrogate. Returns the text
// unchanged; FormatError "Geçersiz not bağlantısı kimliği." otherwise.
QString validateNoteLinkEndpoint(const QString &text);

// The target of a note link: its kind and the target row's sync id.
class NoteLinkTarget {
public:
    NoteLinkTarget(NoteLinkKind kind, QString syncId) : _kind(kind), _syncId(std::move(syncId)) {}

    NoteLinkKind kind() const { return _kind; }
    const QString &syncId() const { return _syncId; }

    // "note-link:" and the SHA-256 of the compact JSON array of the kind's code, the note's
    // sync id and the target's sync id: the same id for the same link on every device.
    // Checks the note's sync id with validateNoteLinkEndpoint.
    QString linkId(const QString &noteSyncId) const;

    bool operator==(const NoteLinkTarget &other) const = default;

private:
    NoteLinkKind _kind;
    QString _syncId;
};

// A note's pending link changes: targets to add and to remove, each once, in the order
// given. ArgumentError "Aynı bağlantı hem eklenip hem kaldırılamaz." for a target in both.
class NoteLinkChanges {
public:
    NoteLinkChanges(const std::vector<NoteLinkTarget> &toAdd, const std::vector<NoteLinkTarget> &toRemove);

    const std::vector<NoteLinkTarget> &toAdd() const { return _toAdd; }
    const std::vector<NoteLinkTarget> &toRemove() const { return _toRemove; }
    bool isEmpty() const { return _toAdd.empty() && _toRemove.empty(); }

private:
    std::vector<NoteLinkTarget> _toAdd;
    std::vector<NoteLinkTarget> _toRemove;
};

// Where a page of link targets ended: the title and sync id of its last target.
struct NoteLinkCursor {
    QString title;
    QString syncId;
    bool operator==(const NoteLinkCursor &other) const = default;
};

// One target offered in a note's links dialog.
struct NoteLinkOption {
    NoteLinkTarget target;
    qint64 localId;
    QString title;
    bool unavailable; // the target row is marked deleted
    bool linked;

    NoteLinkCursor cursor() const { return {title, target.syncId()}; }
};

struct NoteLinkPage {
    std::vector<NoteLinkOption> items; // at most 30
    std::optional<NoteLinkCursor> next;
};

} // namespace orvel
