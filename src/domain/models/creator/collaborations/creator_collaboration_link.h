#pragma once

#include "core/utils/enum_table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvel {

// What a collaboration can be linked to: content ideas or inventory records.
enum class CreatorCollaborationLinkKind { idea, inventory };

template <>
struct EnumTable<CreatorCollaborationLinkKind> {
    static constexpr EnumEntry<CreatorCollaborationLinkKind> entries[] = {
        {CreatorCollaborationLinkKind::idea, u"idea"},
        {CreatorCollaborationLinkKind::inventory, u"inventory"},
    };
};

// One linkable target as a link picker lists it.
struct CreatorCollaborationLinkOption {
    QString syncId;
    QString title;          // the idea's title or the inventory record's name
    bool isDeleted = false; // an archived idea that is still linked

    bool operator==(const CreatorCollaborationLinkOption &other) const = default;
};

// The options in display order and the selected sync ids in the order they were chosen.
struct CreatorCollaborationLinkSelection {
    QList<CreatorCollaborationLinkOption> options{};
    QStringList selectedSyncIds{}; // distinct

    bool operator==(const CreatorCollaborationLinkSelection &other) const = default;
};

// The links of one kind to add and to remove, each distinct and in insertion order.
struct CreatorCollaborationLinkDelta {
    CreatorCollaborationLinkKind kind = CreatorCollaborationLinkKind::idea;
    QStringList addedSyncIds{};
    QStringList removedSyncIds{};

    bool operator==(const CreatorCollaborationLinkDelta &other) const = default;
};

// Whether the two lists share a sync id.
bool creatorLinkIdsOverlap(const QStringList &added, const QStringList &removed);

} // namespace orvel
