#pragma once

#include "core/utils/enum_table.h"

#include <QString>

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

} // namespace orvel
