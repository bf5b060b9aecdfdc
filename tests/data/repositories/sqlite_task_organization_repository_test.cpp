/*
 * Runs the tag repository and the task repository against one shared database, checking both the
 * returned objects and the rows they leave behind. Tags are created, linked to tasks, merged, or
 * stored together with a new root task, and refused calls are matched by exception type and exact
 * message. A fixture object is built per test, and expected values such as a first sort order of
 * 1.0 depend on the tables starting out empty. The two repositories meet in the tasks table:
 * organization links or adds rows that tasks also creates.
 */
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_organization_repository.h"
#include "data/repositories/sqlite_task_repository.h"
#include "domain/services/task_tag_identity.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testing::newTask;

class TaskOrganizationStoreTest : public ::testing::Test {
protected:
    qint64 createTask(const QString &title) { return *tasks.create(newTask(title)).id(); }
    std::vector<QString> tagNamesOf(qint64 taskId)
    {
        std::vector<QString> names;
        for (const TaskTag &tag : organization.tagsForTask(taskId))
            names.push_back(tag.displayName());
        return names;
    }

    // Declaration order matters: both repositories are constructed from db.database(), so db has
    // to come first. Their clocks capture this and read now at each call, so a test that assigns
    // now changes the time for both.
    testing::PlannerTestDatabase db;
    Instant now = Instant::local(2024, 3, 5, 14, 0);
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
    SqliteTaskOrganizationRepository organization{db.database(), [this] { return now; }};
};

TEST_F(TaskOrganizationStoreTest, CreateTagStoresTheCollapsedNameAtTheEnd)
{
    const TaskTag first = organization.createTag(QStringLiteral("  Ev \t  işleri  "));
    EXPECT_EQ(first.displayName(), QStringLiteral("Ev işleri"));
    // Sort orders count up from 1.0 in an empty table; the second tag below gets 2.0, even though
    // its name is the same.
    EXPECT_EQ(first.sortOrder(), 1.0);
    EXPECT_EQ(first.createdAt(), now.toUtc());
    const auto row = db.query(QStringLiteral("SELECT * FROM tags")).front();
    EXPECT_EQ(row.text(QStringLiteral("name")), QStringLiteral("Ev işleri"));
    // The normalized form is lower-cased as well as collapsed, while the display name keeps its
    // capital E.
    EXPECT_EQ(row.text(QStringLiteral("normalized_name")), QStringLiteral("ev işleri"));
    EXPECT_TRUE(row.text(QStringLiteral("created_at")).endsWith(u'Z'));
    EXPECT_EQ(organization.createTag(QStringLiteral("Ev işleri")).sortOrder(), 2.0); // names need not be unique
    EXPECT_EQ(organization.listTags().size(), 2u);
    // A name made only of whitespace collapses to nothing and is refused.
    EXPECT_THROW(organization.createTag(QStringLiteral(" \n ")), ArgumentError);
}

TEST_F(TaskOrganizationStoreTest, SetTaskTagsWritesOnlyTheDifference)
{
    const qint64 task = createTask(QStringLiteral("task"));
    const TaskTag home = organization.createTag(QStringLiteral("Ev"));
    const TaskTag work = organization.createTag(QStringLiteral("İş"));
    organization.setTaskTags(task, {home.syncId(), work.syncId()});
    EXPECT_EQ(tagNamesOf(task), (std::vector<QString>{QStringLiteral("Ev"), QStringLiteral("İş")}));
    // A link's identity is derived from the sync ids of the task and the tag, so the same pair
    // gives the same id again. The task's half is read from its row here to compute the expected
    // value.
    const QString taskSyncId = db.value(QStringLiteral("SELECT sync_id FROM tasks WHERE id = ?"), {task}).toText();
    EXPECT_EQ(db.value(QStringLiteral("SELECT sync_id FROM task_tag_links WHERE tag_id = "
                                      "(SELECT id FROM tags WHERE sync_id = ?)"),
                       {home.syncId()})
                  .toText(),
              TaskTagIdentity::relationSyncId(taskSyncId, home.syncId()));

    // Setting the set a task already has must not write a single row, not even a new timestamp.
    EXPECT_EQ(db.rowsWrittenBy([&] { organization.setTaskTags(task, {home.syncId(), work.syncId()}); }), 0);
    // This set would also drop the second tag, but the unknown id fails the call as a whole, so
    // both links are still there afterwards.
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { organization.setTaskTags(task, {home.syncId(), QStringLiteral("nope")}); }),
              QStringLiteral("Seçilen etiketlerden biri bulunamadı."));
    EXPECT_EQ(tagNamesOf(task).size(), 2u);
    // The task is looked up even when there is nothing to link; an empty set is no shortcut past a
    // missing task.
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { organization.setTaskTags(999, {}); }),
              QStringLiteral("Görev veya Sync kimliği bulunamadı."));
    organization.setTaskTags(task, {});
    EXPECT_TRUE(tagNamesOf(task).empty());
}

TEST_F(TaskOrganizationStoreTest, MergeKeepsEveryLinkOnceAndTheSurvivorsName)
{
    const TaskTag a = organization.createTag(QStringLiteral("okuma"));
    // The trailing space is collapsed away, so this tag and the survivor share the name "Okuma"
    // and only their sync ids tell them apart.
    const TaskTag b = organization.createTag(QStringLiteral("Okuma "));
    const TaskTag survivor = organization.createTag(QStringLiteral("Okuma"));
    const qint64 all = createTask(QStringLiteral("all three"));
    const qint64 onlyA = createTask(QStringLiteral("only a"));
    organization.setTaskTags(all, {a.syncId(), b.syncId(), survivor.syncId()});
    organization.setTaskTags(onlyA, {a.syncId()});

    organization.mergeTags({a.syncId(), b.syncId()}, survivor.syncId());
    EXPECT_EQ(tagNamesOf(all), std::vector<QString>{QStringLiteral("Okuma")});
    EXPECT_EQ(tagNamesOf(onlyA), std::vector<QString>{QStringLiteral("Okuma")});
    ASSERT_EQ(organization.listTags().size(), 1u);
    EXPECT_EQ(organization.listTags().front().syncId(), survivor.syncId());
    // Four links existed before the merge, three on one task and one on the other. The three fold
    // into a single link to the survivor and the fourth is redirected, which leaves 2.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM task_tag_links")), 2);

    EXPECT_EQ(testing::errorMessageOf<ArgumentError>([&] { organization.mergeTags({survivor.syncId()}, survivor.syncId()); }),
              QStringLiteral("Survivor etiketi merge kümesinde olamaz."));
    // The survivor stands in the merge set here only as a tag that exists, so the missing target
    // is what gets reported.
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { organization.mergeTags({survivor.syncId()}, QStringLiteral("gone")); }),
              QStringLiteral("Birleştirme hedefi bulunamadı."));
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { organization.mergeTags({QStringLiteral("gone")}, survivor.syncId()); }),
              QStringLiteral("Birleştirilecek etiketlerden biri bulunamadı."));
    // With nothing to merge the call returns without complaint, even though the target does not
    // exist.
    EXPECT_NO_THROW(organization.mergeTags({}, QStringLiteral("anything")));
}

TEST_F(TaskOrganizationStoreTest, QuickAddStoresTheTaskAndItsTagsInOneTransaction)
{
    const TaskTag existing = organization.createTag(QStringLiteral("Mevcut"));
    createTask(QStringLiteral("earlier root"));
    const Task added = organization.createTaskWithTags({QStringLiteral(" Yeni  etiket "), QStringLiteral("ISLAK"),
                                                        QStringLiteral("ıslak")},
                                                       {existing.syncId()}, newTask(QStringLiteral("quick")));
    // Quick-add continues the sort order of the existing roots: the earlier root has 1, so this
    // one gets 2.
    EXPECT_EQ(added.sortOrder(), 2.0);
    EXPECT_EQ(tagNamesOf(*added.id()), (std::vector<QString>{QStringLiteral("Mevcut"), QStringLiteral("Yeni etiket"),
                                                             QStringLiteral("ISLAK"), QStringLiteral("ıslak")}));

    const qint64 tasksBefore = db.count(QStringLiteral("SELECT COUNT(*) FROM tasks"));
    const qint64 tagsBefore = db.count(QStringLiteral("SELECT COUNT(*) FROM tags"));
    // Here the new tag name is valid and only the selected id is unknown. The counts below show
    // that neither "fresh" nor the task is left behind.
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] {
                  organization.createTaskWithTags({QStringLiteral("fresh")}, {QStringLiteral("no such tag")},
                                                  newTask(QStringLiteral("doomed")));
              }),
              QStringLiteral("Seçilen etiketlerden biri bulunamadı."));
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] {
                  organization.createTaskWithTags({}, {}, newTask(QStringLiteral("doomed"), {.categoryId = 7}));
              }),
              QStringLiteral("categories/7 bulunamadı."));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), tasksBefore);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tags")), tagsBefore);
}

TEST_F(TaskOrganizationStoreTest, QuickAddRefusesBeforeTouchingTheDatabase)
{
    struct RefusalCase {
        const char *name;
        std::vector<QString> newNames;
        Task task;
        QString message;
    };
    // Parent 1, category 1 and platform 2 do not exist in this database. Getting the argument
    // message instead of a not-found one shows that the shape of the request is judged before any
    // lookup. The last case compares names after trimming and lower-casing, a stricter rule than
    // createTag has, which accepts repeated names.
    const RefusalCase cases[] = {
        {"a child", {}, newTask(QStringLiteral("t"), {.parentId = 1}),
         QStringLiteral("Quick-add yalnızca yeni kök görev oluşturabilir.")},
        {"a stored task", {}, newTask(QStringLiteral("t"), {.id = 3}),
         QStringLiteral("Quick-add yalnızca yeni kök görev oluşturabilir.")},
        {"category and platform", {}, newTask(QStringLiteral("t"), {.categoryId = 1, .platformId = 2}),
         QStringLiteral("Kategori ve platform birlikte seçilemez.")},
        {"a blank new name", {QStringLiteral("  ")}, newTask(QStringLiteral("t")), QStringLiteral("must not be blank")},
        {"the same new name twice", {QStringLiteral("Okuma"), QStringLiteral("okuma ")}, newTask(QStringLiteral("t")),
         QStringLiteral("Aynı yeni etiket birden fazla kez seçilemez.")},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::errorMessageOf<ArgumentError>([&] { organization.createTaskWithTags(c.newNames, {}, c.task); }), c.message);
    }
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), 0);
}

} // namespace
} // namespace orvel
