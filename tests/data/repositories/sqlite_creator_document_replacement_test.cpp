/*
 * Exercises replacing an idea's whole block document in one call, against a real test database.
 * The fixture stores one idea with three top-level blocks; a test builds the wanted outline from
 * stored and new blocks, hands it over together with the base rows it was edited from, and then
 * reads the tables back. A base that no longer matches, an invalid outline or a running timer must
 * refuse the call and leave the block rows as they were. Accepted outlines are checked for kept
 * ids, sort orders, parents, sync outbox rows and moved time entries.
 */
#include "data/repositories/creator_test_data.h"

#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// The refusal expected when the base passed in no longer matches the stored rows. It is compared
// as a whole string, so a change of wording in the repository has to be made here too.
const QString kStale = u"Belge başka bir yerde değişti. Yazdıklarınız korunuyor; güncel belgeyi yüklemeden üzerine "
                       u"kaydedilmedi."_s;

class CreatorDocumentReplacementTest : public ::testing::Test {
protected:
    // The idea comes first because the blocks need its id. The sort orders 1, 2 and 3 are relied
    // on below, for instance when a new block has to land between 1.0 and 3.0.
    void SetUp() override
    {
        idea = data.idea(u"Video"_s);
        intro = data.block(idea, u"Giriş"_s, std::nullopt, 1.0);
        shot = data.block(idea, u"Çekim"_s, std::nullopt, 2.0);
        edit = data.block(idea, u"Kurgu"_s, std::nullopt, 3.0);
    }

    // Ordered by id, not by position in the document, so an index into this list says nothing
    // about sort order. The list doubles as the base that a replacement is checked against.
    QList<CreatorIdeaTask> rows()
    {
        QList<CreatorIdeaTask> tasks;
        for (const SqlRow &row : db.query(u"SELECT * FROM creator_idea_tasks WHERE idea_id = ? ORDER BY id"_s, {idea}))
            tasks.append(CreatorIdeaTask::fromDatabaseMap(row));
        return tasks;
    }
    // The stored block `id` as the editor hands it back, at `depth`.
    CreatorIdeaDocumentBlock outline(qint64 id, qint64 depth = 0)
    {
        // Reads the rows again on every call, so the block reflects the latest write. Table and
        // text format are not copied.
        for (const CreatorIdeaTask &task : rows())
            if (task.id() == id)
                return {.id = id, .depth = depth, .title = task.title(), .isCompleted = task.isCompleted(),
                        .createdAt = task.createdAt(), .blockType = task.blockType(), .priority = task.priority(),
                        .plannedDate = task.plannedDate()};
        // Marks the test as failed but lets it run on with an empty block, since a non-void
        // function cannot use a fatal assertion.
        ADD_FAILURE() << "no block " << id;
        return {};
    }
    // Carries no id, which is what makes the repository insert it rather than match it to a stored
    // block.
    static CreatorIdeaDocumentBlock fresh(const QString &title, qint64 depth = 0)
    {
        return {.depth = depth, .title = title, .createdAt = Instant::utc(2024, 3, 2, 9)};
    }
    // Takes the base from the rows stored at this moment, so it cannot be stale. A test about an
    // old base has to call the repository directly.
    QList<CreatorIdeaTask> replace(const QList<CreatorIdeaDocumentBlock> &blocks, bool allowTables = true)
    {
        return creator.replaceIdeaDocument(idea, blocks, allowTables, rows());
    }
    qint64 outbox() { return db.outboxRows(u"creator_idea_tasks"_s); }
    double sortOrderOf(qint64 id)
    {
        return db.value(u"SELECT sort_order FROM creator_idea_tasks WHERE id = ?"_s, {id}).toReal();
    }

    // Must stay the first member: data and creator are built from it, and members are initialised
    // in the order they are declared.
    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    SqliteCreatorRepository creator{db.database()};
    qint64 idea = 0, intro = 0, shot = 0, edit = 0;
};

TEST_F(CreatorDocumentReplacementTest, WritesOnlyTheBlocksThatChangedAndKeepsTheirIds)
{
    db.bindAccount();
    // Counted after the fixture's inserts and the account binding, so that only what the
    // replacements queue moves the number.
    const qint64 before = outbox();
    const QList<CreatorIdeaTask> unchanged = replace({outline(intro), outline(shot), outline(edit)});
    EXPECT_EQ(outbox(), before) << "an unchanged document queues nothing";
    ASSERT_EQ(unchanged.size(), 3);
    EXPECT_EQ(unchanged[1].id(), shot);
    EXPECT_TRUE(unchanged[1].syncId());
    EXPECT_EQ(unchanged[2].sortOrder(), 3.0);

    CreatorIdeaDocumentBlock renamed = outline(shot);
    renamed.title = u"Çekim günü"_s;
    replace({outline(intro), renamed, outline(edit)});
    EXPECT_EQ(outbox(), before + 1);
    EXPECT_EQ(db.value(u"SELECT title FROM creator_idea_tasks WHERE id = ?"_s, {shot}), SqlValue(u"Çekim günü"_s));

    // Moving one sibling rewrites only its own sort order (the outbox keeps one row per
    // changed record, so it is emptied first).
    db.execute(u"DELETE FROM sync_outbox"_s);
    // Edit keeps 3.0 and shot has to go from 2.0 to something above it. Renumbering all siblings
    // would queue more than the one row expected here.
    replace({outline(intro), outline(edit), outline(shot)});
    EXPECT_EQ(outbox(), 1);
    EXPECT_GT(sortOrderOf(shot), sortOrderOf(edit));
    EXPECT_EQ(sortOrderOf(intro), 1.0);
}

TEST_F(CreatorDocumentReplacementTest, InsertsBetweenSiblingsAndIndentsWithoutNewIds)
{
    // Shot is indented under the new block, so the new block's neighbours on the top level are
    // intro at 1.0 and edit at 3.0. Its own sort order must fall strictly between them.
    const QList<CreatorIdeaTask> stored = replace({outline(intro), fresh(u"Işık"_s), outline(shot, 1), outline(edit)});
    ASSERT_EQ(stored.size(), 4);
    // The returned list follows the outline, so the inserted block is at index 1 although its id
    // is newer than those of the blocks after it.
    const qint64 light = *stored[1].id();
    EXPECT_TRUE(stored[1].syncId());
    EXPECT_EQ(db.value(u"SELECT sync_id FROM creator_idea_tasks WHERE id = ?"_s, {light}), SqlValue(*stored[1].syncId()));
    EXPECT_GT(sortOrderOf(light), 1.0);
    EXPECT_LT(sortOrderOf(light), 3.0);
    EXPECT_EQ(stored[2].id(), shot);
    EXPECT_EQ(db.value(u"SELECT parent_id FROM creator_idea_tasks WHERE id = ?"_s, {shot}), SqlValue(light));
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_idea_tasks WHERE idea_id = ?"_s, {idea}), 4);
}

TEST_F(CreatorDocumentReplacementTest, AStaleBaseIsRefusedAndLeavesTheDocumentAsItWas)
{
    // Taken before the rename and used again after it, so the second call works from a base that
    // is one title behind.
    const QList<CreatorIdeaTask> base = rows();
    CreatorIdeaDocumentBlock renamed = outline(intro);
    renamed.title = u"Başka cihaz"_s;
    creator.replaceIdeaDocument(idea, {renamed, outline(shot), outline(edit)}, true, base);

    const QStringList before = data.dump(u"creator_idea_tasks"_s);
    EXPECT_EQ(errorMessageOf<StateError>(
                  [&] { creator.replaceIdeaDocument(idea, {outline(intro), fresh(u"Yeni"_s)}, true, base); }),
              kStale);
    EXPECT_EQ(data.dump(u"creator_idea_tasks"_s), before);

    // Sync ids are no part of the base: a base that differs only there still matches.
    QList<CreatorIdeaTask> withoutSyncIds;
    for (const CreatorIdeaTask &task : rows()) {
        CreatorIdeaTaskFields fields = task.fields();
        fields.syncId.reset();
        withoutSyncIds.append(CreatorIdeaTask(fields));
    }
    EXPECT_NO_THROW(creator.replaceIdeaDocument(idea, {outline(intro)}, true, withoutSyncIds));
}

TEST_F(CreatorDocumentReplacementTest, RefusesWholeAndWritesNothing)
{
    // Belongs to a second idea. outline() would not find it, since it looks only at the fixture's
    // idea, so the case below spells the block out by hand.
    const qint64 other = data.block(data.idea(u"Başka"_s), u"Yabancı"_s);
    CreatorIdeaDocumentBlock todoWithTable = fresh(u"Tablo"_s);
    todoWithTable.blockType = CreatorIdeaBlockType::todo;
    todoWithTable.table = DocumentTable::blank();
    CreatorIdeaDocumentBlock firstTable = fresh(u"A"_s);
    firstTable.table = DocumentTable::blank();
    CreatorIdeaDocumentBlock sameTable = fresh(u"B"_s);
    // Copying the table copies its id as well, which gives two blocks with one table id.
    sameTable.table = firstTable.table;
    struct Case {
        const char *name;
        QList<CreatorIdeaDocumentBlock> blocks;
        bool allowTables;
        QString message;
    };
    // One rule is broken per case. In the depth jump, intro sits at 0 and shot at 2, with no block
    // at depth 1 between them to be its parent.
    const Case cases[] = {
        {"one block twice", {outline(intro), outline(intro)}, true, u"Aynı Creator bloğu belgede birden fazla bulunamaz."_s},
        {"depth jump", {outline(intro), outline(shot, 2)}, true, u"Creator belge girintisi geçersiz."_s},
        {"tables not allowed", {firstTable}, false, u"Tablolu belge yalnız güncel belge kopyasıyla düzenlenebilir."_s},
        {"table on a to-do", {todoWithTable}, true, u"Tablo yalnız tamamlanmamış paragraf bloğunda saklanabilir."_s},
        {"table ids twice", {firstTable, sameTable}, true, u"Aynı tablo kimliği belgede birden fazla bulunamaz."_s},
        {"block of another idea", {outline(intro), {.id = other, .title = u"Yabancı"_s}}, true,
         u"Creator belgesi başka bir fikrin bloğunu içeriyor."_s},
    };
    const QStringList before = data.dump(u"creator_idea_tasks"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Catches OrvelError, so the cases pin the message and leave the exact error class open.
        try {
            replace(c.blocks, c.allowTables);
            ADD_FAILURE() << "accepted";
        } catch (const OrvelError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // Compared inside the loop, so a case that wrote something is named by its trace.
        EXPECT_EQ(data.dump(u"creator_idea_tasks"_s), before);
    }
}

TEST_F(CreatorDocumentReplacementTest, DeletedBlocksGiveTheirTimeToTheIdeaUnlessTheTimerMeasuresThem)
{
    // Both the logged time and the timer sit on edit, the block the outline below leaves out.
    data.timeEntry(idea, 600, u"[]"_s, u"task"_s, edit);
    db.startTimerOn(u"creator_task"_s, edit);
    const QStringList before = data.dump(u"creator_idea_tasks"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { replace({outline(intro), outline(shot)}); }),
              u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s);
    EXPECT_EQ(data.dump(u"creator_idea_tasks"_s), before);

    // With the timer gone the same outline is accepted, and the 600-second entry now counts for
    // the idea instead of the deleted block.
    db.execute(u"DELETE FROM active_timer"_s);
    replace({outline(intro), outline(shot)});
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_idea_tasks WHERE idea_id = ?"_s, {idea}), 2);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_time_entries WHERE target_type = 'idea' AND target_id = ?"_s,
                       {idea}),
              1);

    // An empty outline on a matching base deletes every block.
    replace({});
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_idea_tasks WHERE idea_id = ?"_s, {idea}), 0);
}

// The title is stored as given, a leading U+FEFF too, so its bold run still fits it when the
// document is read again.
TEST_F(CreatorDocumentReplacementTest, ABlockStartingWithUPlusFeffAndABoldRunReadsBack)
{
    CreatorIdeaDocumentBlock bold = fresh(QString(QChar(0xfeff)) + u"Kalın"_s);
    // U+FEFF and the five letters of the word make 6 UTF-16 units, which is where the run from 0
    // ends. If the mark were dropped, 5 units would remain and the run would reach past the title.
    bold.textFormat = DocumentTextFormat(0, {{0, 6, int(DocumentTextMark::bold)}});
    replace({outline(intro), bold});
    const QList<CreatorIdeaTask> stored = rows();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].title(), bold.title);
    EXPECT_EQ(stored[1].textFormat(), *bold.textFormat);
}

TEST_F(CreatorDocumentReplacementTest, StoresCompletionOnlyOnToDosAndRunsInTheCallersTransaction)
{
    CreatorIdeaDocumentBlock paragraph = fresh(u"Not"_s);
    paragraph.isCompleted = true;
    CreatorIdeaDocumentBlock todo = fresh(u"Yapılacak"_s);
    todo.blockType = CreatorIdeaBlockType::todo;
    todo.isCompleted = true;
    const QList<CreatorIdeaTask> base = rows();
    const QList<CreatorIdeaTask> stored = db.database().exclusive([&](SqlConnection &connection) {
        SqlTransaction transaction(connection);
        // The result is built before the transaction object is destroyed, so it still shows the
        // two new blocks although the rollback follows.
        return SqliteCreatorRepository::replaceIdeaDocumentInTransaction(connection, idea, {paragraph, todo}, true, base);
        // not committed: rolled back
    });
    EXPECT_FALSE(stored[0].isCompleted());
    EXPECT_TRUE(stored[1].isCompleted());
    // The three blocks of the fixture are back. Had the function committed on its own, only the
    // paragraph and the to-do would be left and the count would be 2.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_idea_tasks WHERE idea_id = ?"_s, {idea}), 3)
        << "the caller did not commit";
}

} // namespace
} // namespace orvel
