#pragma once

#include "domain/models/note_link.h"

#include <QString>

namespace orvel {

// Where each kind of link target lives: its table, the column of note_links that holds its
// sync id, and its title column. Every link query takes its names from here.
struct NoteLinkTable {
    QString table;
    QString linkColumn;
    QString titleColumn;
};

inline NoteLinkTable noteLinkTable(NoteLinkKind kind)
{
    if (kind == NoteLinkKind::category)
        return {QStringLiteral("categories"), QStringLiteral("category_sync_id"), QStringLiteral("name")};
    return {QStringLiteral("creator_content_ideas"), QStringLiteral("idea_sync_id"), QStringLiteral("title")};
}

} // namespace orvel
