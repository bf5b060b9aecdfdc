/*
 * Runs the task organization commands against a real SQLite test database and checks which failure
 * they return, which views they refresh and what ends up stored. The fixture puts a task
 * repository and an organization store on one database and one clock, so rows written through the
 * commands can be read back directly. The invalidator records its calls as strings, which lets a
 * test compare what was refreshed and in which order. Refusals are run from a table, successes as
 * one sequence, and a last test covers a tag name that changes when it is stored.
 */
#include "application/recording_telemetry.h"
#include "application/tasks/recording_invalidators.h"
#include "application/tasks/task_organization_commands.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_organization_repository.h"
#include "data/repositories/sqlite_task_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class TaskOrganizationCommandsTest : public ::testing::Test {
protected:
    // Members are constructed in declaration order: the database must precede the repositories
    // that take it, and the store and invalidator must precede the commands.
    testing::PlannerTestDatabase db;
    testing::RecordingTelemetry telemetry;
    // The repositories and the commands read this through a lambda at the time of use, so they
    // agree on the current time.
    Instant now = Instant::local(2024, 3, 5, 14, 0);
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
    SqliteTaskOrganizationRepository store{db.database(), [this] { return now; }};
    testing::RecordingOrganizationInvalidator invalidator;
    TaskOrganizationCommands commands{store, invalidator, [this] { return now; }};
};

struct FailureCase {
    const char *name;
    // Gives back the failure of one command call. An empty result means the command succeeded,
    // which the loop below treats as an error.
    std::function<std::optional<ApplicationFailure>(TaskOrganizationCommands &)> run;
    ApplicationFailureKind kind;
    QString message;
};

TEST_F(TaskOrganizationCommandsTest, StoreErrorsArriveAsValidationOrRepositoryFailuresWithOneCode)
{
    // Several cases need an existing tag. Creating it already records a refresh, so the calls are
    // cleared to let the final check cover the refused commands alone.
    const TaskTag tag = commands.createTag(QStringLiteral("Ev")).value();
    invalidator.calls.clear();
    using Kind = ApplicationFailureKind;
    // All cases run in turn on the same database, so a refusal that left rows behind could disturb
    // the later ones.
    const FailureCase cases[] = {
        {"two new names differing in case",
         [](auto &c) {
             // After the title come the category id, the platform id, the planned date, the sync
             // ids of existing tags and the names of new tags.
             return c.createTaskWithTags(QStringLiteral("t"), {}, {}, {}, {}, {QStringLiteral("Okuma"), QStringLiteral("okuma")})
                 .failure();
         },
         Kind::validation, QStringLiteral("Aynı yeni etiket birden fazla kez seçilemez.")},
        {"a blank new name keeps its argument's name",
         [](auto &c) { return c.createTaskWithTags(QStringLiteral("t"), {}, {}, {}, {}, {QStringLiteral(" ")}).failure(); },
         Kind::validation, QStringLiteral("Invalid argument(s) (name): must not be blank")},
        {"category and platform",
         [](auto &c) { return c.createTaskWithTags(QStringLiteral("t"), 1, 2, {}, {}, {}).failure(); },
         Kind::validation, QStringLiteral("Kategori ve platform birlikte seçilemez.")},
        {"a missing category", [](auto &c) { return c.createTaskWithTags(QStringLiteral("t"), 7, {}, {}, {}, {}).failure(); },
         Kind::repository, QStringLiteral("categories/7 bulunamadı.")},
        {"a blank tag name keeps name and value",
         [](auto &c) { return c.createTag(QStringLiteral("  ")).failure(); }, Kind::validation,
         QStringLiteral("Invalid argument (name): must not be blank:   ")},
        {"tags of a missing task", [&](auto &c) { return c.setTaskTags(99, {tag.syncId()}).failure(); },
         Kind::repository, QStringLiteral("Görev veya Sync kimliği bulunamadı.")},
        {"survivor inside the merged set",
         [&](auto &c) { return c.mergeTags({tag.syncId()}, tag.syncId()).failure(); }, Kind::validation,
         QStringLiteral("Survivor etiketi merge kümesinde olamaz.")},
        {"a missing survivor", [&](auto &c) { return c.mergeTags({tag.syncId()}, QStringLiteral("gone")).failure(); },
         Kind::repository, QStringLiteral("Birleştirme hedefi bulunamadı.")},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ApplicationFailure> failure = c.run(commands);
        // Stops the test here on an unexpected success, because the lines below dereference the
        // failure.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, c.kind);
        EXPECT_EQ(failure->code, QStringLiteral("task_organization_error"));
        EXPECT_EQ(failure->message, c.message);
        EXPECT_TRUE(failure->error);
    }
    EXPECT_TRUE(invalidator.calls.isEmpty());
    EXPECT_TRUE(telemetry.entries.isEmpty()); // these commands never record "error_shown"
    // None of the refused createTaskWithTags calls may leave its task row behind.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), 0);
}

TEST_F(TaskOrganizationCommandsTest, SuccessesRefreshTheTagViewsAndTheTaskListsOnlyForQuickAdd)
{
    const CommandResult<TaskTag> tag = commands.createTag(QStringLiteral("Ev"));
    ASSERT_TRUE(tag.isSuccess());
    const CommandResult<Task> added = commands.createTaskWithTags(QStringLiteral("  Süt al "), std::nullopt,
                                                                  std::nullopt, Instant::local(2024, 3, 6),
                                                                  {tag.value().syncId()}, {QStringLiteral("Market")});
    ASSERT_TRUE(added.isSuccess());
    // Reads the task again from the repository, so the checks below see the stored row and not the
    // object the command returned.
    const Task task = *tasks.findById(*added.value().id());
    EXPECT_EQ(task.title(), QStringLiteral("Süt al"));
    EXPECT_TRUE(task.isMeaningful());
    EXPECT_EQ(task.createdAt(), now);
    EXPECT_EQ(task.plannedDate(), Instant::local(2024, 3, 6));
    // One is the existing tag passed by sync id, the other is "Market", created together with the
    // task.
    EXPECT_EQ(store.tagsForTask(*task.id()).size(), 2u);
    // The list replaces the task's tags, so an empty one removes them all.
    ASSERT_TRUE(commands.setTaskTags(*task.id(), {}).isSuccess());
    EXPECT_TRUE(store.tagsForTask(*task.id()).empty());
    // Merging an empty set is a success and still refreshes the tag views.
    ASSERT_TRUE(commands.mergeTags({}, tag.value().syncId()).isSuccess());
    // One entry per command in call order: createTag, createTaskWithTags, setTaskTags, mergeTags.
    // Only the second one added a task.
    EXPECT_EQ(invalidator.calls, (QStringList{QStringLiteral("organization"), QStringLiteral("organization+tasks"),
                                              QStringLiteral("organization"), QStringLiteral("organization")}));
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

// A lone surrogate is kept as U+FFFD in the file; the command hands back the tag as stored.
TEST_F(TaskOrganizationCommandsTest, ATagIsHandedBackAsStored)
{
    // 0xD83D is the first half of a surrogate pair. Without its second half it has no valid UTF-8
    // form.
    const TaskTag made = commands.createTag(u"Ev "_s + QChar(char16_t(0xD83D))).value();
    EXPECT_EQ(made.displayName(), u"Ev "_s + QChar(char16_t(0xFFFD)));
    const std::vector<TaskTag> listed = store.listTags();
    ASSERT_EQ(listed.size(), 1u);
    // The returned tag must match the listed one in both names, or a caller would hold a name that
    // the database does not have.
    EXPECT_EQ(listed[0].displayName(), made.displayName());
    EXPECT_EQ(listed[0].normalizedName(), made.normalizedName());
}

} // namespace
} // namespace orvel
