/*
 * Runs the category commands against a real SQLite repository on a test database and checks what
 * each outcome leaves behind. The fixture joins the commands to a counting invalidator, a usage
 * list and a telemetry recorder, so a test can follow one call from its input checks through the
 * store to the refresh and the report. Refused input must stop before the store, accepted input
 * must be stored trimmed and refresh the views, and a store refusal must come back as a coded
 * failure.
 */
#include "application/categories/category_commands.h"
#include "application/recording_telemetry.h"
#include "application/validation_checks.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_category_repository.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Counts refreshes instead of performing them, which lets a test tell one refresh per successful
// command from none after a refusal.
class RecordingCategoryInvalidator : public CategoryCommandInvalidator {
public:
    void invalidateCategoryData() override { ++calls; }
    int calls = 0;
};

class CategoryCommandsTest : public ::testing::Test {
protected:
    // Fills in a valid name so that a case can vary one other field. Only an empty name is
    // replaced, so a test of the blank-name rule has to build its Category directly.
    static Category category(CategoryFields fields)
    {
        if (fields.name.isEmpty())
            fields.name = u"İş"_s;
        return Category(std::move(fields));
    }

    // Members are built in this order: the repository needs the database, and the commands need
    // the repository, the invalidator and the usage list.
    testing::PlannerTestDatabase db;
    // Not handed to the commands: entries arrive through the static TelemetryReporter, so this
    // object has to be alive while a command runs.
    testing::RecordingTelemetry telemetry;
    SqliteCategoryRepository categories{db.database()};
    RecordingCategoryInvalidator invalidator;
    QStringList usage;
    CategoryCommands commands{categories, invalidator, [this](const QString &event) { usage << event; }};
};

TEST_F(CategoryCommandsTest, ChecksRefuseInTheirOrderWithoutTouchingStoreViewsOrTelemetry)
{
    const QString invalidId = u"Kategori kimliği geçersiz."_s;
    const QString invalidPriority = u"Kategori önceliği 1 ile 5 arasında olmalıdır."_s;
    // Cases with two faults pin the order of the checks by the code they expect. A blank name with
    // priority 9 gives category_name_required, and parent 0 with a NaN order gives
    // invalid_category_id.
    const testing::ValidationCheck<CategoryCommands> cases[] = {
        {"create: blank name before priority 9",
         [](CategoryCommands &c) { return c.create(Category({.name = u"  "_s, .priority = 9})).failure(); },
         "category_name_required", u"Kategori adı boş olamaz."_s},
        {"create: id 0", [](CategoryCommands &c) { return c.create(category({.id = 0})).failure(); },
         "invalid_category_id", invalidId},
        {"create: parent 0 before a bad order",
         [](CategoryCommands &c) { return c.create(category({.parentId = 0, .sortOrder = std::nan("")})).failure(); },
         "invalid_category_id", invalidId},
        {"create: order not a number",
         [](CategoryCommands &c) { return c.create(category({.sortOrder = std::nan("")})).failure(); },
         "invalid_category_sort_order", u"Kategori sırası geçersiz."_s},
        {"create: infinite order",
         [](CategoryCommands &c) {
             // Infinity equals itself, unlike NaN, so a check for NaN alone would let it through.
             return c.create(category({.sortOrder = std::numeric_limits<double>::infinity()})).failure();
         },
         "invalid_category_sort_order", u"Kategori sırası geçersiz."_s},
        {"create: priority 6", [](CategoryCommands &c) { return c.create(category({.priority = 6})).failure(); },
         "invalid_category_priority", invalidPriority},
        {"create: priority 0", [](CategoryCommands &c) { return c.create(category({.priority = 0})).failure(); },
         "invalid_category_priority", invalidPriority},
        {"move: id 0", [](CategoryCommands &c) { return c.move(0).failure(); }, "invalid_category_id", invalidId},
        {"move: parent 0 before the self move", [](CategoryCommands &c) { return c.move(3, 0, 3).failure(); },
         "invalid_category_id", invalidId},
        {"move: before 0", [](CategoryCommands &c) { return c.move(3, std::nullopt, 0).failure(); },
         "invalid_category_id", invalidId},
        {"move: under itself", [](CategoryCommands &c) { return c.move(3, 3).failure(); }, "invalid_category_move",
         u"Kategori kendisinin altına veya önüne taşınamaz."_s},
        {"move: before itself", [](CategoryCommands &c) { return c.move(3, 1, 3).failure(); },
         "invalid_category_move", u"Kategori kendisinin altına veya önüne taşınamaz."_s},
        {"updatePriority: id 0 before priority 9", [](CategoryCommands &c) { return c.updatePriority(0, 9).failure(); },
         "invalid_category_id", invalidId},
        {"updatePriority: priority 9", [](CategoryCommands &c) { return c.updatePriority(2, 9).failure(); },
         "invalid_category_priority", invalidPriority},
        {"delete: id 0", [](CategoryCommands &c) { return c.deleteCategory(0).failure(); }, "invalid_category_id",
         u"Kategori bulunamadı."_s},
    };
    // The store stays empty, so ids such as 2 and 3 match no row. Were the store asked first,
    // move(3, 3) would end in category_move_failed rather than invalid_category_move.
    testing::expectValidationFailures(commands, cases);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM categories"_s), 0);
    EXPECT_EQ(invalidator.calls, 0);
    EXPECT_TRUE(usage.isEmpty());
    // Refused input does not count as error_shown; a refusal by the store does, as the
    // missing-category test shows.
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

TEST_F(CategoryCommandsTest, OperationsStoreTrimmedValuesThenRefreshAndReport)
{
    const CommandResult<Category> created =
        commands.create(category({.name = u"  Ev  "_s, .createdAt = Instant::local(2024, 3, 1), .priority = 2}));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(created.value().name(), u"Ev"_s);
    EXPECT_EQ(created.value().priority(), 2);
    // The returned category equals the stored row, so a caller can use its id and trimmed name
    // without loading it again.
    EXPECT_EQ(categories.list(), std::vector<Category>{created.value()});
    EXPECT_EQ(usage, QStringList{u"category_created"_s});

    const qint64 id = *created.value().id();
    const qint64 other = *commands.create(category({.name = u"İş"_s})).value().id();
    // No parent and a "before" id: the category created second moves ahead of the first at the top
    // level.
    ASSERT_TRUE(commands.move(other, std::nullopt, id).isSuccess());
    EXPECT_EQ(categories.list().front().id(), other);
    ASSERT_TRUE(commands.updatePriority(id, 5).isSuccess());
    ASSERT_TRUE(commands.deleteCategory(id).isSuccess());
    EXPECT_EQ(categories.list().size(), 1u);
    // Two creates, one move, one priority change and one delete make five refreshes.
    EXPECT_EQ(invalidator.calls, 5);
    // Creating reports a usage event; the move, the priority change and the delete add none.
    EXPECT_EQ(usage, (QStringList{u"category_created"_s, u"category_created"_s}));
}

// Regression: a move or priority change of a category another device deleted reported success.
TEST_F(CategoryCommandsTest, EditsOfAMissingCategoryFailWithTheirCodes)
{
    // 41 is a valid id by the input checks, so the refusal has to come from the store, which holds
    // no such row.
    const std::optional<ApplicationFailure> moved = commands.move(41).failure();
    const std::optional<ApplicationFailure> prioritised = commands.updatePriority(41, 3).failure();
    ASSERT_TRUE(moved && prioritised);
    EXPECT_EQ(moved->kind, ApplicationFailureKind::repository);
    // The code names the command that failed, while both commands share the store's message.
    EXPECT_EQ(moved->code, u"category_move_failed"_s);
    EXPECT_EQ(prioritised->code, u"category_priority_failed"_s);
    EXPECT_EQ(moved->message, u"Kategori bulunamadı."_s);
    EXPECT_EQ(prioritised->message, u"Kategori bulunamadı."_s);
    EXPECT_EQ(invalidator.calls, 0);
    EXPECT_EQ(telemetry.entries, (QStringList{u"error_shown=1"_s, u"error_shown=1"_s}));
    // Deleting a category that is already gone counts as success, unlike moving it or changing its
    // priority.
    EXPECT_TRUE(commands.deleteCategory(41).isSuccess());

    const qint64 parent = *commands.create(category({.name = u"Kök"_s})).value().id();
    const qint64 child = *commands.create(category({.name = u"Alt"_s, .parentId = parent})).value().id();
    // The two ids differ, so the check for a move under itself cannot catch this. Finding the
    // cycle takes the stored parent links.
    const std::optional<ApplicationFailure> cycle = commands.move(parent, child).failure();
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->message, u"Kategori kendi alt kategorisinin altına taşınamaz."_s);
}

} // namespace
} // namespace orvel
