/*
 * Inserts creator rows straight into the tables, so a test can set up a shape without going
 * through the repository's own writes. The typed helpers build a row with defaults for what a test
 * seldom cares about and pass it to one shared insert, which returns the new row's id for use in
 * later calls. Parents come first: an idea before its blocks and time entries, both ends before a
 * link. A text dump of a table lets a test show that a refused write changed nothing.
 */
#pragma once

#include "data/planner_test_database.h"
#include "data/repositories/sqlite_creator_repository.h"

#include <QString>
#include <QStringList>

namespace orvel::testing {

// A creator store over a real schema-91 database, with rows laid out directly where a test
// needs a particular shape.
class CreatorTestData {
public:
    // Keeps a reference and does not own the database, so the database has to outlive this object;
    // as fixture members, it must be declared first.
    explicit CreatorTestData(PlannerTestDatabase &db) : _db(db) {}

    // An archived idea is one with is_deleted set to 1; the row stays in the table. The completed
    // flag is not written, so it takes the column's default.
    qint64 idea(const QString &title, const QString &createdAt = QStringLiteral("2024-03-01T09:00:00.000Z"),
                bool archived = false)
    {
        return insert(QStringLiteral("creator_content_ideas"), {{QStringLiteral("title"), title},
                                                                {QStringLiteral("created_at"), createdAt},
                                                                {QStringLiteral("is_deleted"), archived ? 1 : 0}});
    }
    // With `id`, the platform gets that row id.
    qint64 platform(const QString &name, std::optional<qint64> id = std::nullopt, qint64 priority = 3)
    {
        SqlRow row{{QStringLiteral("name"), name},
                   {QStringLiteral("priority"), priority},
                   {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000Z")}};
        // The id column is added only when asked for; otherwise it stays out of the row and the
        // database assigns the id.
        if (id)
            row.set(QStringLiteral("id"), *id);
        return insert(QStringLiteral("creator_platforms"), row);
    }
    // Without a category the column is written as an explicit NULL, not left to its default.
    qint64 device(const QString &name, std::optional<qint64> categoryId = std::nullopt)
    {
        return insert(QStringLiteral("creator_devices"), {{QStringLiteral("name"), name},
                                                          {QStringLiteral("category_id"), categoryId},
                                                          {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000Z")}});
    }
    qint64 category(const QString &name, double sortOrder, bool packageSeed = false)
    {
        return insert(QStringLiteral("creator_device_categories"),
                      {{QStringLiteral("name"), name},
                       {QStringLiteral("sort_order"), sortOrder},
                       {QStringLiteral("package_seed"), packageSeed ? 1 : 0},
                       {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000Z")}});
    }
    // No parent means a top-level block. Blocks made with the default sort order all get 1.0 and
    // so tie; pass distinct values where a test depends on their order.
    qint64 block(qint64 ideaId, const QString &title, std::optional<qint64> parentId = std::nullopt,
                 double sortOrder = 1.0)
    {
        return insert(QStringLiteral("creator_idea_tasks"), {{QStringLiteral("idea_id"), ideaId},
                                                             {QStringLiteral("parent_id"), parentId},
                                                             {QStringLiteral("title"), title},
                                                             {QStringLiteral("sort_order"), sortOrder},
                                                             {QStringLiteral("created_at"), QStringLiteral("2024-03-01T09:00:00.000Z")}});
    }
    // A finished span ending at `endedAt`; the totals triggers see it like any other.
    qint64 timeEntry(qint64 ideaId, qint64 seconds, const QString &attributions = QStringLiteral("[]"),
                     const QString &targetType = QStringLiteral("idea"), std::optional<qint64> targetId = std::nullopt,
                     const QString &endedAt = QStringLiteral("2024-03-01T10:00:00.000Z"))
    {
        // The duration is stored as given and not worked out from the two times: 90 seconds with
        // the default times stores 90, although those times are an hour apart. Without a target id
        // the idea's own id is used, which suits the default target type; for another type, pass
        // the id of that target as well.
        return insert(QStringLiteral("creator_time_entries"),
                      {{QStringLiteral("target_type"), targetType},
                       {QStringLiteral("target_id"), targetId.value_or(ideaId)},
                       {QStringLiteral("idea_id"), ideaId},
                       {QStringLiteral("started_at"), QStringLiteral("2024-03-01T09:00:00.000Z")},
                       {QStringLiteral("ended_at"), endedAt},
                       {QStringLiteral("duration_seconds"), seconds},
                       {QStringLiteral("platform_attributions"), attributions}});
    }
    // Covers tables that join two ids. The new row's id is dropped, since a link is found by its
    // two columns.
    void link(const QString &table, const QString &ownerColumn, qint64 ownerId, const QString &linkedColumn,
              qint64 linkedId)
    {
        insert(table, {{ownerColumn, ownerId}, {linkedColumn, linkedId}});
    }
    void linkPlatformIdea(qint64 platformId, qint64 ideaId)
    {
        link(QStringLiteral("creator_platform_ideas"), QStringLiteral("platform_id"), platformId,
             QStringLiteral("idea_id"), ideaId);
    }

    // The typed helpers all end here, and tests can call it directly for other tables or columns.
    // It takes the exclusive connection itself, so call it from outside such a callback.
    qint64 insert(const QString &table, const SqlRow &row)
    {
        return _db.database().exclusive([&](SqlConnection &connection) { return connection.insert(table, row); });
    }
    // Every row of `table` as text, to compare a table before and after a refused write.
    QStringList dump(const QString &table)
    {
        QStringList lines;
        // Ordering by rowid gives two dumps of an unchanged table the same line order. The table
        // name is joined into the SQL because an identifier cannot be bound as a parameter, so
        // pass a plain table name.
        for (const SqlRow &row : _db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"))) {
            QStringList cells;
            // Column names go into the text with the values, so a difference between two dumps
            // shows which column changed.
            for (const auto &[column, value] : row.entries())
                cells << column + QLatin1Char('=') + value.debugText();
            lines << cells.join(u' ');
        }
        return lines;
    }

private:
    PlannerTestDatabase &_db;
};

} // namespace orvel::testing
