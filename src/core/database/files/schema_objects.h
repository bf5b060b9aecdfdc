#pragma once

#include "core/database/sqlite/sql_connection.h"

#include <QString>
#include <QStringList>
#include <map>

namespace orvel {

// Every object a database's sqlite_master lists, as "type name" to what defines it: the SQL
// text of a trigger, a view and an index; for a table its columns (name, type, NOT NULL,
// default, key and hidden flag, by name), since a column added later by ALTER TABLE changes
// the table's text and order but not what it holds.
using SchemaObjects = std::map<QString, QString>;

SchemaObjects readSchemaObjects(SqlConnection &connection);

// What `found` has that `expected` lacks or defines otherwise, and what it lacks: one line
// per object, empty when the two agree.
QStringList schemaDifferences(const SchemaObjects &expected, const SchemaObjects &found);

} // namespace orvel
