/*
 * Runs two grouped counts inside one read callback, one over tasks and one over routines, and
 * turns each result into a map from category id to count. Both queries drop rows without a
 * category, and a category with nothing to count gets no key at all, so a lookup that finds
 * nothing means zero.
 */
#include "data/read_models/sqlite_category_usage_reader.h"

#include "core/database/handle/app_database.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Category id to count; rows without an integer category or a numeric count are skipped.
std::map<qint64, qint64> countsOf(const std::vector<SqlRow> &rows)
{
    std::map<qint64, qint64> counts;
    for (const SqlRow &row : rows) {
        const SqlValue &category = row.value(u"category_id"_s);
        const SqlValue &count = row.value(u"item_count"_s);
        if (!category.isInteger() || !(count.isInteger() || count.isReal()))
            continue;
        // A real count loses its fraction here, so 3.0 is stored as 3. Assignment rather than
        // addition is enough because GROUP BY gives each category id a single row.
        counts[category.toInteger()] = count.isInteger() ? count.toInteger() : truncateReal(count.toReal());
    }
    return counts;
}

} // namespace

CategoryUsageCounts SqliteCategoryUsageReader::load()
{
    return _database.read([](SqlConnection &db) {
        // Children of open tasks are counted with their parent, not on their own.
        const std::vector<SqlRow> tasks = db.query(
            u"SELECT category_id, COUNT(*) AS item_count FROM tasks "
            "WHERE category_id IS NOT NULL AND routine_id IS NULL AND status NOT IN ('completed', 'archived') "
            "AND (parent_id IS NULL OR NOT EXISTS (SELECT 1 FROM tasks parent "
            "WHERE parent.id = tasks.parent_id AND parent.status != 'archived')) "
            "GROUP BY category_id"_s);
        const std::vector<SqlRow> routines =
            db.query(u"SELECT category_id, COUNT(*) AS item_count FROM routines "
                     "WHERE category_id IS NOT NULL AND is_archived = 0 GROUP BY category_id"_s);
        return CategoryUsageCounts{.routineCounts = countsOf(routines), .taskCounts = countsOf(tasks)};
    });
}

} // namespace orvel
