#pragma once

#include <QString>
#include <vector>

namespace orvel {

// How a column of a local row names other rows by local id.
enum class RelationColumnKind {
    single,               // one integer id
    list,                 // JSON text of a list of positive integer ids
    platformAttributions, // JSON text of a list of {"platformId": id, ...}
    creatorTimerTarget,   // one id whose table the row's target_type picks
};

struct RelationColumn {
    QString column;
    QString table; // the referenced table; for a timer target the table of "idea"
    RelationColumnKind kind = RelationColumnKind::single;
};

// The columns of an entity type's local row that name rows of other tables, whose sync ids
// its payload carries; none for a type that names no other row.
const std::vector<RelationColumn> &relationColumnsOf(const QString &entityType);
// Every table some relation column names: the tables the id resolver must answer.
std::vector<QString> referencedRelationTables();

} // namespace orvel
