/*
 * Builds one SQL union in which tasks, routines, categories, ideas, idea to-do blocks and
 * platforms share the same seven columns, then reads it whole or narrowed to one target. The
 * conditions that decide what can be a target stand only in that union, so list and resolve cannot
 * disagree about them. requireVisible goes through resolve and turns an empty result into an
 * error. The queries run on the connection passed in, and nothing but the SQL text is kept between
 * calls.
 */
#include "data/read_models/sqlite_timer_target_resolver.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One row per target; an assignment to a row that is gone reads "Atanmamış".
const QString &targetUnion()
{
    // SQLite takes the result column names from the first SELECT, so the later branches only have
    // to keep the same order and number of columns. A task without a category falls back to its
    // platform's name; the joins ignore is_deleted, so a soft-deleted category still lends its
    // name.
    static const QString sql =
        u"SELECT 'task' AS record_type, tasks.id AS id, tasks.title AS title, "
        "COALESCE(categories.name, creator_platforms.name, 'Atanmamış') AS context_label, "
        "tasks.category_id AS category_id, tasks.platform_id AS platform_id, NULL AS idea_id "
        "FROM tasks LEFT JOIN categories ON categories.id = tasks.category_id "
        "LEFT JOIN creator_platforms ON creator_platforms.id = tasks.platform_id "
        "WHERE tasks.status NOT IN ('completed', 'archived') "
        "UNION ALL "
        "SELECT 'routine', routines.id, routines.title, COALESCE(categories.name, 'Atanmamış'), "
        "routines.category_id, NULL, NULL "
        "FROM routines LEFT JOIN categories ON categories.id = routines.category_id "
        "WHERE routines.is_archived = 0 "
        "UNION ALL "
        "SELECT 'category', id, name, 'Kategori', id, NULL, NULL FROM categories WHERE is_deleted = 0 "
        "UNION ALL "
        "SELECT 'creator_idea', id, title, 'İçerik fikri', NULL, NULL, id FROM creator_content_ideas "
        "WHERE is_deleted = 0 AND is_completed = 0 "
        "UNION ALL "
        "SELECT 'creator_task', blocks.id, blocks.title, ideas.title, NULL, NULL, blocks.idea_id "
        "FROM creator_idea_tasks blocks JOIN creator_content_ideas ideas ON ideas.id = blocks.idea_id "
        "WHERE blocks.block_type = 'todo' AND blocks.is_completed = 0 AND ideas.is_deleted = 0 "
        "AND ideas.is_completed = 0 "
        "UNION ALL "
        "SELECT 'creator_platform', id, name, 'Orvel Creator', NULL, id, NULL FROM creator_platforms"_s;
    return sql;
}

TimerRecordTarget targetOf(const SqlRow &row)
{
    return TimerRecordTarget{
        .type = fromCode<TimerRecordType>(row.optionalText(u"record_type"_s)).value_or(TimerRecordType::task),
        .id = row.integer(u"id"_s),
        .title = row.text(u"title"_s),
        .contextLabel = row.optionalText(u"context_label"_s).value_or(QString()),
        .categoryId = row.optionalInteger(u"category_id"_s),
        .platformId = row.optionalInteger(u"platform_id"_s),
        .ideaId = row.optionalInteger(u"idea_id"_s),
    };
}

} // namespace

std::vector<TimerRecordTarget> SqliteTimerTargetResolver::list(SqlConnection &executor) const
{
    static const QString sql = targetUnion() + u" ORDER BY record_type, title COLLATE NOCASE"_s;
    std::vector<TimerRecordTarget> targets;
    for (const SqlRow &row : executor.query(sql))
        targets.push_back(targetOf(row));
    return targets;
}

std::optional<TimerRecordTarget> SqliteTimerTargetResolver::resolve(SqlConnection &executor, qint64 id,
                                                                    TimerRecordType type) const
{
    // The union is wrapped so that WHERE can use its column aliases. Type and id are both needed,
    // since the ids come from separate tables: task 5 and routine 5 can exist together.
    static const QString sql =
        u"SELECT * FROM ("_s + targetUnion() + u") WHERE record_type = ? AND id = ? LIMIT 1"_s;
    const std::vector<SqlRow> rows = executor.query(sql, {toCode(type), id});
    if (rows.empty())
        return std::nullopt;
    return targetOf(rows.front());
}

TimerRecordTarget SqliteTimerTargetResolver::requireVisible(SqlConnection &executor, qint64 id,
                                                            TimerRecordType type) const
{
    if (std::optional<TimerRecordTarget> target = resolve(executor, id, type))
        return *target;
    // The label is folded because it stands in the middle of the sentence.
    throw StateError(u"Seçilen "_s + foldTurkish(label(type))
                     + u" artık mevcut veya kullanılabilir değil."_s);
}

} // namespace orvel
