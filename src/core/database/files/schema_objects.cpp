/*
 * Describes a database's schema as comparable text and lists where two such descriptions differ.
 * Each object in sqlite_master becomes one map entry, with tables described from their column list
 * and other objects from their stored SQL. The comparison then works on these maps alone and needs
 * no connection.
 */
#include "core/database/files/schema_objects.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString tableDefinition(SqlConnection &connection, const QString &table)
{
    QStringList columns;
    // table_xinfo, unlike table_info, also lists hidden and generated columns. Sorting by name
    // makes the text independent of column order.
    for (const SqlRow &column : connection.query(
             u"SELECT name, type, \"notnull\", pk, hidden FROM pragma_table_xinfo(?) ORDER BY name"_s,
             {table})) {
        QStringList parts;
        for (const auto &entry : column.entries())
            parts << entry.second.debugText();
        columns << parts.join(u' ');
    }
    return columns.join(u"; "_s);
}

} // namespace

SchemaObjects readSchemaObjects(SqlConnection &connection)
{
    SchemaObjects objects;
    // In LIKE a bare underscore matches any character, so it is escaped to skip only names that
    // begin with "sqlite_".
    for (const SqlRow &row : connection.query(
             u"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s)) {
        const QString type = row.text(u"type"_s);
        const QString name = row.text(u"name"_s);
        const SqlValue sql = row.value(u"sql"_s);
        QString definition;
        if (type == u"table"_s)
            definition = tableDefinition(connection, name);
        else
            definition = row.text(u"tbl_name"_s) + u": "_s + (sql.isNull() ? u"(automatic)"_s : sql.toText());
        objects.emplace(type + u' ' + name, definition);
    }
    return objects;
}

QStringList schemaDifferences(const SchemaObjects &expected, const SchemaObjects &found)
{
    QStringList differences;
    for (const auto &[key, definition] : found) {
        const auto own = expected.find(key);
        if (own == expected.end())
            differences << u"extra "_s + key;
        else if (own->second != definition)
            differences << u"changed "_s + key;
    }
    // The first pass walks only `found`, so absent objects need this one. With a and b expected,
    // and a altered and c found, the lines are changed a, extra c, missing b.
    for (const auto &[key, definition] : expected) {
        if (!found.contains(key))
            differences << u"missing "_s + key;
    }
    return differences;
}

} // namespace orvel
