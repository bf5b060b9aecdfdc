/*
 * Checks the schema step that adds category, title and platform snapshots to time entries and
 * fills them for existing rows. Each test builds the older tables, writes rows in that shape, runs
 * the step and reads back the result. Rows have to be written before the step when their backfill
 * is tested, since it is the step that computes the snapshots. The last test removes one table at
 * a time to show that a failed step leaves both schema and data as they were.
 */
#include "bare_schema_database.h"

#include "core/database/schema/integrity_attribution_schema.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;

// The tables the step touches, in their shape before it (version 18).
void createVersion18Tables(BareSchemaDatabase &db)
{
    // No foreign keys are declared, so the tests can write entries whose task, routine or idea
    // does not exist and check what the backfill does with them.
    db.db().executeScript(uR"sql(
CREATE TABLE tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, status TEXT NOT NULL,
  parent_id INTEGER, category_id INTEGER, completed_at TEXT, routine_id INTEGER, routine_date TEXT);
CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, parent_id INTEGER,
  sort_order REAL NOT NULL DEFAULT 0, priority INTEGER NOT NULL DEFAULT 3);
CREATE TABLE time_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, task_id INTEGER NOT NULL,
  started_at TEXT NOT NULL, ended_at TEXT NOT NULL, duration_seconds INTEGER NOT NULL);
CREATE TABLE routines (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, category_id INTEGER);
CREATE TABLE routine_time_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, routine_id INTEGER NOT NULL,
  started_at TEXT NOT NULL, ended_at TEXT NOT NULL, duration_seconds INTEGER NOT NULL);
CREATE TABLE active_timer (id INTEGER PRIMARY KEY CHECK (id = 1), target_type TEXT NOT NULL,
  target_id INTEGER NOT NULL, started_at TEXT NOT NULL);
CREATE TABLE creator_platforms (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, priority INTEGER);
CREATE TABLE creator_content_ideas (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'idea', planned_date TEXT, created_at TEXT NOT NULL);
CREATE TABLE creator_platform_ideas (platform_id INTEGER NOT NULL, idea_id INTEGER NOT NULL,
  PRIMARY KEY (platform_id, idea_id));
CREATE TABLE creator_idea_tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, idea_id INTEGER NOT NULL,
  title TEXT NOT NULL);
CREATE TABLE creator_time_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, target_type TEXT NOT NULL,
  target_id INTEGER NOT NULL, idea_id INTEGER NOT NULL, started_at TEXT NOT NULL, ended_at TEXT NOT NULL,
  duration_seconds INTEGER NOT NULL);
)sql"_s);
}

// Inserts by position, without a column list, so it works only while the table has its seven
// original columns. Call it before the step: afterwards the table has eleven and SQLite rejects
// the seven values.
void addCreatorEntry(BareSchemaDatabase &db, qint64 id, const char *targetType, qint64 targetId, qint64 ideaId,
                     qint64 seconds)
{
    db.run(u"INSERT INTO creator_time_entries VALUES (?, ?, ?, ?, 's', 'e', ?)"_s,
           {id, QString::fromUtf8(targetType), targetId, ideaId, seconds});
}

class IntegrityAndAttribution : public ::testing::Test {
protected:
    void SetUp() override { createVersion18Tables(db); }

    // Returns the value in its debug form, in which text carries single quotes and numbers do not.
    // Expected values are therefore written as '[]' with quotes but 0 without, and a number stored
    // as text would be noticed.
    QString text(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        return db.value(sql, params).debugText();
    }

    BareSchemaDatabase db;
};

TEST_F(IntegrityAndAttribution, SplitsEachCreatorEntryOverItsIdeasPlatformsAndSnapshotsItsTitles)
{
    // Platforms are inserted out of id order, one has no priority and one name contains quotes.
    // Platform 8 belongs to idea 2 alone and must not show up in the shares of idea 1.
    db.db().executeScript(uR"sql(
INSERT INTO creator_content_ideas (id, title, created_at) VALUES (1, 'Kamera incelemesi', 'c'), (2, 'Vlog', 'c'),
  (3, 'Platformsuz', 'c');
INSERT INTO creator_platforms VALUES (9, 'TikTok', 1), (4, 'YouTube "Uzun"', NULL), (7, 'Instagram Çekim', 5),
  (8, 'Başka fikrin', 2);
INSERT INTO creator_platform_ideas VALUES (9, 1), (4, 1), (7, 1), (8, 2);
INSERT INTO creator_idea_tasks VALUES (5, 1, 'Kurgu');
)sql"_s);
    // Expected JSON for idea 1, with the platforms in id order 4, 7, 9 and not in insertion order.
    // The missing priority of platform 4 becomes 3 and the quotes in its name are escaped. The
    // three places take the seconds of each platform in that same order.
    const QString platformsOfIdea1 =
        u"[{\"platformId\":4,\"name\":\"YouTube \\\"Uzun\\\"\",\"priority\":3,\"seconds\":%1},"
        "{\"platformId\":7,\"name\":\"Instagram Çekim\",\"priority\":5,\"seconds\":%2},"
        "{\"platformId\":9,\"name\":\"TikTok\",\"priority\":1,\"seconds\":%3}]"_s;
    struct EntryCase {
        qint64 id;
        const char *targetType;
        qint64 targetId;
        qint64 ideaId;
        qint64 seconds;
        QString attributions;
        QString ideaTitle;
        QString targetTitle;
    };
    // Seconds are split in whole numbers and the remainder goes one by one to the first platforms,
    // so the shares add up to the entry: 10 over three gives 4, 3, 3; 9 gives 3, 3, 3; 2 gives 1,
    // 1, 0. A zero entry still lists its platforms, and an idea without platforms gets an empty
    // array.
    const EntryCase cases[] = {
        {1, "idea", 1, 1, 10, platformsOfIdea1.arg(4).arg(3).arg(3), u"Kamera incelemesi"_s, u"Kamera incelemesi"_s},
        {2, "task", 5, 1, 9, platformsOfIdea1.arg(3).arg(3).arg(3), u"Kamera incelemesi"_s, u"Kurgu"_s},
        // A task that is gone falls back to the idea's title.
        {3, "task", 404, 1, 2, platformsOfIdea1.arg(1).arg(1).arg(0), u"Kamera incelemesi"_s,
         u"Kamera incelemesi"_s},
        // The target id of an idea entry is never read as a task id.
        {4, "idea", 5, 1, 0, platformsOfIdea1.arg(0).arg(0).arg(0), u"Kamera incelemesi"_s,
         u"Kamera incelemesi"_s},
        {5, "idea", 2, 2, 7,
         u"[{\"platformId\":8,\"name\":\"Başka fikrin\",\"priority\":2,\"seconds\":7}]"_s, u"Vlog"_s, u"Vlog"_s},
        {6, "idea", 3, 3, 30, u"[]"_s, u"Platformsuz"_s, u"Platformsuz"_s},
    };
    for (const EntryCase &c : cases)
        addCreatorEntry(db, c.id, c.targetType, c.targetId, c.ideaId, c.seconds);
    addCreatorEntry(db, 7, "task", 5, 99, 12); // the idea row is gone

    // Runs after all seven entries exist, so every snapshot read below comes from the backfill.
    addIntegrityAndAttributionSupport(db.db());

    for (const EntryCase &c : cases) {
        // Adds the entry's id to a failure message, as all cases share the same expectations.
        SCOPED_TRACE(c.id);
        const SqlRow row = db.db().query(u"SELECT platform_attributions, idea_title_snapshot, target_title_snapshot "
                                         "FROM creator_time_entries WHERE id = ?"_s,
                                         {c.id})
                               .front();
        EXPECT_EQ(row.text(u"platform_attributions"_s), c.attributions);
        EXPECT_EQ(row.text(u"idea_title_snapshot"_s), c.ideaTitle);
        EXPECT_EQ(row.text(u"target_title_snapshot"_s), c.targetTitle);
    }
    // Without its idea the entry gets no platforms and a fixed fallback title. The target title is
    // still 'Kurgu': task 5 belongs to idea 1 and the entry names idea 99, so the task is found by
    // its own id alone.
    EXPECT_EQ(text(u"SELECT platform_attributions || '|' || idea_title_snapshot || '|' || target_title_snapshot "
                   "FROM creator_time_entries WHERE id = 7"_s),
              u"'[]|İçerik fikri|Kurgu'"_s);
}

TEST_F(IntegrityAndAttribution, BackfillsEntryCategoriesAndClearsCompletionOfUnfinishedTasks)
{
    // Each status appears once with a completion time set, so that only the status can decide
    // which times survive. Entry 4 and routine entry 3 point at id 404, which does not exist.
    db.db().executeScript(uR"sql(
INSERT INTO tasks (id, title, status, category_id, completed_at) VALUES
  (1, 'Açık', 'active', 7, 'x'), (2, 'Bitti', 'completed', NULL, 'x'), (3, 'Arşiv', 'archived', 8, 'x'),
  (4, 'Gelen', 'inbox', 8, 'x');
INSERT INTO time_entries VALUES (1, 1, 's', 'e', 60), (2, 2, 's', 'e', 60), (3, 3, 's', 'e', 60),
  (4, 404, 's', 'e', 60);
INSERT INTO routines VALUES (1, 'Sabah', 3), (2, 'Akşam', NULL);
INSERT INTO routine_time_entries VALUES (1, 1, 's', 'e', 60), (2, 2, 's', 'e', 60), (3, 404, 's', 'e', 60);
)sql"_s);

    addIntegrityAndAttributionSupport(db.db());

    // group_concat skips NULL, so a missing category is written as '-' to keep each position tied
    // to its entry. Entry 1 takes 7 from its task and entry 3 takes 8; the task of entry 2 has no
    // category and that of entry 4 is gone.
    EXPECT_EQ(text(u"SELECT group_concat(ifnull(category_id, '-'), ',') FROM "
                   "(SELECT category_id FROM time_entries ORDER BY id)"_s),
              u"'7,-,8,-'"_s);
    // Routine entries take the category of their routine in the same way: 3 for the first, none
    // for a routine without a category and none for a missing one.
    EXPECT_EQ(text(u"SELECT group_concat(ifnull(category_id, '-'), ',') FROM "
                   "(SELECT category_id FROM routine_time_entries ORDER BY id)"_s),
              u"'3,-,-'"_s);
    // Only the active and the inbox task lose their completion time. The archived one keeps it,
    // like the completed one.
    EXPECT_EQ(text(u"SELECT group_concat(ifnull(completed_at, '-'), ',') FROM "
                   "(SELECT completed_at FROM tasks ORDER BY id)"_s),
              u"'-,x,x,-'"_s);
}

TEST_F(IntegrityAndAttribution, AddsEachColumnOnceThenTheLatestIndexes)
{
    addCreatorEntry(db, 1, "idea", 1, 1, 5);
    addIntegrityAndAttributionSupport(db.db());
    // Taken after the first run, since the second run is the one that must change nothing.
    const QStringList afterFirst = db.master();
    // Every column is there now, so a second run adds nothing and fails nowhere.
    addIntegrityAndAttributionSupport(db.db());
    EXPECT_EQ(db.master(), afterFirst);

    // Skips the four columns the table had before the step. The rest is compared as a list, which
    // fixes the order of the added columns as well as their names.
    EXPECT_EQ(db.columns(u"active_timer"_s).mid(4),
              testing::names({"category_id_at_start", "creator_idea_id", "target_title_snapshot",
                              "creator_idea_title_snapshot", "creator_platform_attributions"}));
    // Here the first seven columns are the original ones.
    EXPECT_EQ(db.columns(u"creator_time_entries"_s).mid(7),
              testing::names({"category_id", "platform_attributions", "idea_title_snapshot", "target_title_snapshot"}));
    EXPECT_TRUE(db.columns(u"tasks"_s).contains(u"status_before_archive"_s));
    EXPECT_TRUE(db.columns(u"time_entries"_s).contains(u"category_id"_s));
    EXPECT_TRUE(db.columns(u"routine_time_entries"_s).contains(u"category_id"_s));
    // These inserts leave out the new columns, as code written for the old shape would. They
    // succeed only if each new column is nullable or has a default, and the defaults are read back
    // below.
    db.run(u"INSERT INTO categories (name) VALUES ('Yeni')"_s);
    db.run(u"INSERT INTO creator_content_ideas (title, created_at) VALUES ('Yeni', 'c')"_s);
    db.run(u"INSERT INTO active_timer (id, target_type, target_id, started_at) VALUES (1, 'task', 1, 's')"_s);
    EXPECT_EQ(text(u"SELECT is_deleted FROM categories"_s), u"0"_s);
    EXPECT_EQ(text(u"SELECT is_deleted FROM creator_content_ideas"_s), u"0"_s);
    EXPECT_EQ(text(u"SELECT creator_platform_attributions FROM active_timer"_s), u"'[]'"_s);

    for (const char *index : {"idx_categories_visible_order", "idx_creator_ideas_visible",
                              "idx_time_entries_task_category_aggregate", "idx_routine_time_entries_category_started",
                              "idx_tasks_category", "idx_creator_time_entries_started"})
        EXPECT_TRUE(db.exists(u"index"_s, QString::fromUtf8(index))) << index;
}

// Uses no fixture, because every round needs a fresh database from which a different table can be
// dropped.
TEST(IntegrityAndAttributionGuards, AMissingTableFailsTheStepAndNothingIsKept)
{
    for (const char *missing : {"tasks", "creator_time_entries", "active_timer", "routines", "creator_platform_ideas"}) {
        SCOPED_TRACE(missing);
        BareSchemaDatabase db;
        createVersion18Tables(db);
        // An active task with a completion time is exactly what the step clears. If its time is
        // still there after the failure, the data changes were undone along with the schema
        // changes.
        db.run(u"INSERT INTO tasks (title, status, completed_at) VALUES ('Açık', 'active', 'x')"_s);
        addCreatorEntry(db, 1, "idea", 1, 1, 10);
        db.run(u"DROP TABLE "_s + QString::fromUtf8(missing));
        // Taken after the drop, so the comparison covers only what the step did.
        const QStringList before = db.master();

        EXPECT_TRUE(errorMessage([&] { addIntegrityAndAttributionSupport(db.db()); }).contains(u"no such table"_s));
        EXPECT_EQ(db.master(), before);
        // In the round where tasks itself is dropped there is no row left to check.
        if (db.exists(u"table"_s, u"tasks"_s)) {
            EXPECT_EQ(db.value(u"SELECT completed_at FROM tasks"_s).debugText(), u"'x'"_s);
        }
    }
}

} // namespace
} // namespace orvel
