/*
 * Creates the routine tables and brings older ones up to date, adding columns, repairing values
 * and deriving rows that earlier forms didn't store. The upgrade steps do little or nothing when
 * routines is absent and can be repeated, because they add only what is missing. The two data
 * backfills share a pattern: read everything into memory, work out what is lacking, then write it
 * in one atomic unit. addRoutineCompletionSupport belongs before
 * addRoutineCompletionTargetHistory, which reads the mode and target columns it adds and repairs.
 */
#include "core/database/schema/routine_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/schema/sync_outbox_triggers.h"
#include "core/database/schema/sync_support_schema.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/date_key.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "core/utils/text.h"

#include <vector>

namespace orvel {

void createRoutineTables(SqlConnection &database, const RoutineTablesOptions &options)
{
    // Several of these columns are also added to older tables by the functions below, so their
    // types, defaults and checks must stay the same in both places.
    QStringList routineColumns{
        QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
        QStringLiteral("title TEXT NOT NULL"),
        QStringLiteral("created_at TEXT NOT NULL"),
        QStringLiteral("is_archived INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("scheduled_weekdays TEXT NOT NULL DEFAULT '[1,2,3,4,5,6,7]'"),
        QStringLiteral("completion_mode TEXT NOT NULL DEFAULT 'repetitions' "
                       "CHECK (completion_mode IN ('repetitions', 'duration'))"),
        QStringLiteral("completion_target INTEGER NOT NULL DEFAULT 1"),
        QStringLiteral("completion_target_history TEXT NOT NULL DEFAULT '[]'"),
    };
    // Deleting a category sets category_id to NULL and keeps the routine, unlike the cascades on
    // the completion tables.
    if (options.includeCategoryId)
        routineColumns << QStringLiteral("category_id INTEGER REFERENCES categories(id) ON DELETE SET NULL");
    database.execute(
        QStringLiteral("CREATE TABLE routines (\n  %1\n)").arg(routineColumns.join(QStringLiteral(",\n  "))));
    if (options.includeCategoryId)
        database.execute(QStringLiteral("CREATE INDEX idx_routines_category ON routines(category_id)"));

    // The primary key allows one row per routine and day, so repetitions on the same day are
    // counted in completion_count instead of adding rows. Both constraints come after the optional
    // column, as SQLite requires.
    QStringList completionColumns{
        QStringLiteral("routine_id INTEGER NOT NULL"),
        QStringLiteral("date TEXT NOT NULL"),
        QStringLiteral("completed_at TEXT NOT NULL"),
    };
    if (options.includeCompletionCount)
        completionColumns << QStringLiteral("completion_count INTEGER NOT NULL DEFAULT 1");
    completionColumns << QStringLiteral("PRIMARY KEY (routine_id, date)")
                      << QStringLiteral("FOREIGN KEY (routine_id) REFERENCES routines(id) ON DELETE CASCADE");
    database.execute(QStringLiteral("CREATE TABLE routine_completions (\n  %1\n)")
                         .arg(completionColumns.join(QStringLiteral(",\n  "))));
    database.execute(QStringLiteral("CREATE INDEX idx_routine_completions_date ON routine_completions(date)"));
}

void createRoutineCompletionTokenTable(SqlConnection &database)
{
    // The index on routine and date isn't unique: a routine done three times in a day has three
    // token rows.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS routine_completion_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  routine_id INTEGER NOT NULL,
  date TEXT NOT NULL,
  completed_at TEXT NOT NULL,
  sync_id TEXT,
  FOREIGN KEY (routine_id) REFERENCES routines(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_routine_completion_tokens_routine_date ON routine_completion_tokens(routine_id, date);
)sql"));
}

void createRoutinePlatformTable(SqlConnection &database)
{
    // The primary key serves lookups by routine, and the extra index serves the opposite
    // direction, from platform to routines. Deleting either side removes just the link rows.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS routine_platforms (
  routine_id INTEGER NOT NULL,
  platform_id INTEGER NOT NULL,
  PRIMARY KEY (routine_id, platform_id),
  FOREIGN KEY (routine_id) REFERENCES routines(id) ON DELETE CASCADE,
  FOREIGN KEY (platform_id) REFERENCES creator_platforms(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_routine_platforms_platform ON routine_platforms(platform_id, routine_id);
)sql"));
}

void addRoutinePlatformSupport(SqlConnection &database)
{
    const QString routines = QStringLiteral("routines");
    if (tableColumnNames(database, routines).isEmpty())
        return;
    // An older table may already have the column with NULL, blank or '[]' in it, so the update
    // below turns an empty schedule into every day of the week.
    addColumn(database, routines, QStringLiteral("scheduled_weekdays"),
              QStringLiteral("TEXT NOT NULL DEFAULT '[1,2,3,4,5,6,7]'"), ColumnAddition::UnlessPresentOrNoTable);
    // char(...) lists the ASCII whitespace: space, tab, line feed, vertical tab, form
    // feed and carriage return.
    database.execute(QStringLiteral(R"sql(
UPDATE routines SET scheduled_weekdays = '[1,2,3,4,5,6,7]'
WHERE scheduled_weekdays IS NULL
   OR trim(scheduled_weekdays, char(32, 9, 10, 11, 12, 13)) = ''
   OR scheduled_weekdays = '[]'
)sql"));
    addColumn(database, QStringLiteral("routine_time_entries"), QStringLiteral("platform_attributions"),
              QStringLiteral("TEXT NOT NULL DEFAULT '[]'"), ColumnAddition::UnlessPresentOrNoTable);
    // The link table refers to creator_platforms, so it is left out until that table exists;
    // calling this function again later creates it.
    if (tableExists(database, QStringLiteral("creator_platforms")))
        createRoutinePlatformTable(database);
}

void addRoutineCompletionSupport(SqlConnection &database)
{
    const QString routines = QStringLiteral("routines");
    const QStringList columns = tableColumnNames(database, routines);
    if (columns.isEmpty())
        return;
    if (!columns.contains(QStringLiteral("completion_mode")))
        database.execute(QStringLiteral("ALTER TABLE routines ADD COLUMN completion_mode TEXT NOT NULL DEFAULT "
                                        "'repetitions' CHECK (completion_mode IN ('repetitions', 'duration'))"));
    if (!columns.contains(QStringLiteral("completion_target")))
        database.execute(
            QStringLiteral("ALTER TABLE routines ADD COLUMN completion_target INTEGER NOT NULL DEFAULT 1"));
    // A column that was already there may lack the CHECK, so its values are repaired here. NULL
    // needs its own test, because NULL NOT IN (...) yields NULL and the row would be passed over.
    // The target gets the same treatment below: 0 or -3 becomes 1, and 4 stays.
    database.execute(QStringLiteral("UPDATE routines SET completion_mode = 'repetitions' "
                                    "WHERE completion_mode IS NULL OR completion_mode NOT IN ('repetitions', 'duration')"));
    database.execute(QStringLiteral(
        "UPDATE routines SET completion_target = 1 WHERE completion_target IS NULL OR completion_target < 1"));
}

void addRoutineCompletionTokenSupport(SqlConnection &database)
{
    // The token table must exist before the query below joins it. The sync setup runs ahead of the
    // early return, so it happens even without routine_completions, and ahead of the inserts,
    // which rely on the token trigger.
    createRoutineCompletionTokenTable(database);
    const bool hasCompletions = tableExists(database, QStringLiteral("routine_completions"));
    stopSyncingTable(database, QStringLiteral("routine_completions"));
    createSyncSupport(database);
    if (!hasCompletions)
        return;

    struct MissingTokens {
        SqlValue routineId, date, completedAt;
        qint64 missing = 0;
    };
    std::vector<MissingTokens> queue;
    // count(t.id) skips the NULL that the LEFT JOIN gives a completion without tokens, so it
    // yields 0 where count(*) would yield 1. The query needs completion_count, which
    // createRoutineTables can leave out.
    for (const SqlRow &row : database.query(QStringLiteral(R"sql(
SELECT c.routine_id, c.date, c.completed_at, c.completion_count, count(t.id) AS token_count
FROM routine_completions c
LEFT JOIN routine_completion_tokens t ON t.routine_id = c.routine_id AND t.date = c.date
GROUP BY c.routine_id, c.date, c.completed_at, c.completion_count
)sql"))) {
        // A completion_count of 3 with 1 token leaves 2 to insert. A count of 1 with 4 tokens
        // gives -3 and is ignored, so surplus tokens stay. After a full run the difference is 0
        // and a repeat inserts nothing.
        const qint64 missing = row.integer(QStringLiteral("completion_count"))
            - row.integer(QStringLiteral("token_count"));
        if (missing > 0)
            queue.push_back({row.value(QStringLiteral("routine_id")), row.value(QStringLiteral("date")),
                             row.value(QStringLiteral("completed_at")), missing});
    }
    if (queue.empty())
        return;
    runAtomically(database, [&] {
        // The tokens' insert trigger gives each new row its sync identity.
        SqlStatement insert = database.prepare(QStringLiteral(
            "INSERT INTO routine_completion_tokens (routine_id, date, completed_at) VALUES (?, ?, ?)"));
        for (const MissingTokens &tokens : queue) {
            for (qint64 i = 0; i < tokens.missing; ++i) {
                // The tokens made for one day all share the completion's completed_at. The reset
                // after each step is needed because SQLite refuses new bindings on a statement
                // that has been stepped and not reset.
                insert.bindAll({tokens.routineId, tokens.date, tokens.completedAt});
                insert.step();
                insert.reset();
            }
        }
    });
}

void addRoutineCompletionTargetHistory(SqlConnection &database)
{
    const QString routines = QStringLiteral("routines");
    if (tableColumnNames(database, routines).isEmpty())
        return;
    addColumn(database, routines, QStringLiteral("completion_target_history"),
              QStringLiteral("TEXT NOT NULL DEFAULT '[]'"), ColumnAddition::UnlessPresentOrNoTable);

    std::vector<std::pair<qint64, QString>> histories;
    for (const SqlRow &row : database.query(QStringLiteral(
             "SELECT id, created_at, completion_mode, completion_target, completion_target_history FROM routines"))) {
        // NULL, blank text and '[]' all count as having no history; anything else is kept as it
        // stands.
        const QString history =
            trimEcma(row.optionalText(QStringLiteral("completion_target_history")).value_or(QStringLiteral("[]")));
        if (!history.isEmpty() && history != QStringLiteral("[]"))
            continue;
        const SqlValue &createdAt = row.value(QStringLiteral("created_at"));
        // A zone in the text gives a UTC instant, none a local one; the day is read in
        // that same zone.
        const std::optional<Instant> created =
            createdAt.isText() ? Instant::tryParse(createdAt.toText()) : std::nullopt;
        // Without a readable creation time there is no day to start the history from, so the
        // routine keeps its empty history and is tried again on the next run.
        if (!created)
            continue;
        // The history starts with one entry that applies the current goal from the creation day
        // on. A routine in 'duration' mode with target 30 gets an array of one object holding that
        // day, "duration" and 30. NULLs fall back to 'repetitions' and 1, the column defaults.
        Json snapshot;
        snapshot["effective_date"] = dateKey(*created).toStdString();
        snapshot["mode"] =
            row.optionalText(QStringLiteral("completion_mode")).value_or(QStringLiteral("repetitions")).toStdString();
        snapshot["target"] = row.optionalInteger(QStringLiteral("completion_target")).value_or(1);
        histories.emplace_back(row.integer(QStringLiteral("id")), writeJson(Json::array({snapshot})));
    }
    if (histories.empty())
        return;
    runAtomically(database, [&] {
        SqlStatement update =
            database.prepare(QStringLiteral("UPDATE routines SET completion_target_history = ? WHERE id = ?"));
        for (const auto &[id, history] : histories) {
            // Values are bound in the order of the question marks, history first and then id, the
            // reverse of their order in the pair.
            update.bindAll({history, id});
            update.step();
            update.reset();
        }
    });
}

} // namespace orvel
