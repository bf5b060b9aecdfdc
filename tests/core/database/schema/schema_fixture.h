#pragma once

#include "core/database/sqlite/sql_connection.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace orvel::testing {

// The SQL script of an older "orvel.sqlite" kept under fixtures/.
inline QString schemaFixtureScript(const QString &name)
{
    QFile file(QStringLiteral(ORVEL_SCHEMA_FIXTURES_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Writes the older file of `version` at `path`, as that build left it.
inline void writeSchemaFixture(const QString &path, int version)
{
    SqlConnection database = SqlConnection::open(path);
    database.execute(QStringLiteral("BEGIN"));
    database.executeScript(schemaFixtureScript(QStringLiteral("orvel_v%1.sql").arg(version)));
    database.execute(QStringLiteral("COMMIT"));
    database.close();
}

// What a schema holds by name: every table with the set of its column names (an
// upgraded file may order columns differently), and the names of its indexes,
// views and triggers.
struct SchemaShape {
    QMap<QString, QStringList> columns;
    QSet<QString> indexes;
    QSet<QString> views;
    QSet<QString> triggers;
};

inline SchemaShape schemaShape(SqlConnection &database)
{
    SchemaShape shape;
    for (const SqlRow &object :
         database.query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))) {
        const QString type = object.text(QStringLiteral("type"));
        const QString name = object.text(QStringLiteral("name"));
        if (type == QStringLiteral("table")) {
            QStringList names;
            for (const SqlRow &column :
                 database.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {name}))
                names << column.text(QStringLiteral("name"));
            names.sort();
            shape.columns.insert(name, names);
        } else if (type == QStringLiteral("index")) {
            shape.indexes.insert(name);
        } else if (type == QStringLiteral("view")) {
            shape.views.insert(name);
        } else if (type == QStringLiteral("trigger")) {
            shape.triggers.insert(name);
        }
    }
    return shape;
}

// The names in order, as one readable text for test output.
inline std::string sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(QStringLiteral(", ")).toStdString();
}

} // namespace orvel::testing
