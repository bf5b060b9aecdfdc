/*
 * Checks the creator commands for ideas, blocks, devices, categories, platforms, links and goals.
 * Most tests use a strict mock of the repository: bad input must be refused before any store call,
 * good input must arrive normalized, and a thrown error must come back as a failure with the
 * command's code. A second fixture runs the same commands over a real database, where a running
 * timer and a bound account make the store itself refuse. Both fixtures share the recorders for
 * refreshes, usage and telemetry, which tell how far a command got.
 */
#include "application/creator/creator_commands.h"

#include "application/creator/mock_creator_repository.h"
#include "application/creator/recording_creator_invalidators.h"
#include "application/creator/refused_input_cases.h"
#include "application/recording_telemetry.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_creator_repository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using ::testing::_;
using ::testing::Return;
using ::testing::StrictMock;
using ::testing::Throw;

namespace orvel {
namespace {

using testing::CheckCase;

// Builds the expected message from the label a command uses for the id. The label u"Cihaz" gives
// "Cihaz kimliği pozitif olmalıdır.", so a case also proves which of several ids was refused.
QString invalidId(const QString &label) { return label + u" kimliği pozitif olmalıdır."_s; }
QString nameRequired(const QString &label) { return label + u" adı boş olamaz."_s; }

const Instant kCreated = Instant::utc(2024, 3, 1, 9);

// Leaves the title as given, unlike the builders below, so that blank titles reach the command.
CreatorContentIdea idea(const QString &title) { return CreatorContentIdea({.title = title, .createdAt = kCreated}); }
// Supplies an idea id and a title so that a case can break one field. An idea id of 0 becomes 1
// and an empty title is replaced, so cases for these rules use -2 and " \t", which pass through
// unchanged.
CreatorIdeaTask block(CreatorIdeaTaskFields fields)
{
    if (fields.ideaId == 0)
        fields.ideaId = 1;
    if (fields.title.isEmpty())
        fields.title = u"Çekim"_s;
    return CreatorIdeaTask(std::move(fields));
}
// An empty name becomes a valid one, so the blank-name case passes a space.
CreatorDevice device(CreatorDeviceFields fields)
{
    if (fields.name.isEmpty())
        fields.name = u"Kamera"_s;
    return CreatorDevice(std::move(fields));
}
CreatorPlatform platform(CreatorPlatformFields fields)
{
    if (fields.name.isEmpty())
        fields.name = u"YouTube"_s;
    return CreatorPlatform(std::move(fields));
}
// Replaces platform id 0 by 1 and an empty name by a valid one. The case for a bad platform
// therefore uses -1 and the case for a blank name uses spaces.
CreatorPlatformGoal goal(CreatorPlatformGoalFields fields)
{
    if (fields.platformId == 0)
        fields.platformId = 1;
    if (fields.name.isEmpty())
        fields.name = u"Video"_s;
    return CreatorPlatformGoal(std::move(fields));
}

class CreatorCommandsTest : public ::testing::Test {
protected:
    // Every case is refused as a validation failure, without touching the store (a
    // StrictMock), the views or telemetry.
    void expectRefused(const std::vector<CheckCase> &cases)
    {
        testing::expectValidationRefusals(cases);
        // The recorders are not reset between cases, so one check after the batch covers every
        // case in it.
        EXPECT_TRUE(invalidator.calls.isEmpty());
        EXPECT_TRUE(usage.isEmpty());
        EXPECT_TRUE(telemetry.entries.isEmpty());
    }

    // Fails the test on any call without an expectation, which is what makes the refusal cases
    // prove that the store was left alone.
    StrictMock<testing::MockCreatorRepository> repository;
    testing::RecordingCreatorInvalidator invalidator;
    testing::RecordingTelemetry telemetry;
    QStringList usage;
    // Declared last because it is built from the repository and the invalidator, and its callback
    // writes to the usage list.
    CreatorCommands commands{repository, invalidator, [this](const QString &event) { usage << event; }};
};

// Some cases hold two faults to fix the order of the checks. An idea with an empty title for
// device 0 reports the title, and deleting block 0 of idea 0 reports the idea. An empty block
// order is refused as an invalid block id, while an empty category order is accepted further down.
// A repeat such as {2, 2} in the new order has its own code.
TEST_F(CreatorCommandsTest, IdeaBlockAndTimeEntryChecks)
{
    const auto id = u"invalid_creator_id";
    const auto named = u"creator_name_required";
    expectRefused({
        {"idea title blank", [&] { return commands.createIdea(idea(u"   "_s)).failure(); }, named,
         nameRequired(u"İçerik fikri"_s)},
        {"idea for a device, title blank", [&] { return commands.createIdeaWithDevice(idea(u""_s), 0).failure(); },
         named, nameRequired(u"İçerik fikri"_s)},
        {"idea for device 0", [&] { return commands.createIdeaWithDevice(idea(u"Video"_s), 0).failure(); }, id,
         invalidId(u"Cihaz"_s)},
        {"delete idea 0", [&] { return commands.deleteIdea(0).failure(); }, id, invalidId(u"İçerik fikri"_s)},
        {"new block with an id", [&] { return commands.createIdeaTask(block({.id = 4})).failure(); }, id,
         invalidId(u"İçerik yapılacağı"_s)},
        {"new block of idea 0", [&] { return commands.createIdeaTask(block({.ideaId = -2})).failure(); }, id,
         invalidId(u"İçerik yapılacağı"_s)},
        {"new block under parent 0", [&] { return commands.createIdeaTask(block({.parentId = 0})).failure(); }, id,
         invalidId(u"Üst içerik yapılacağı"_s)},
        {"new block title blank", [&] { return commands.createIdeaTask(block({.title = u" \t"_s})).failure(); }, named,
         nameRequired(u"İçerik yapılacağı"_s)},
        {"priority 0", [&] { return commands.createIdeaTask(block({.priority = 0})).failure(); },
         u"invalid_creator_idea_task_priority", u"Madde önceliği 1 ile 5 arasında olmalıdır."_s},
        {"priority 6", [&] { return commands.updateIdeaTask(block({.id = 3, .priority = 6})).failure(); },
         u"invalid_creator_idea_task_priority", u"Madde önceliği 1 ile 5 arasında olmalıdır."_s},
        {"completed paragraph",
         [&] {
             // The completed flag is refused because of the block type: a paragraph is text and
             // cannot be ticked off.
             return commands
                 .createIdeaTask(block({.isCompleted = true, .blockType = CreatorIdeaBlockType::paragraph}))
                 .failure();
         },
         u"invalid_creator_paragraph_completion", u"Paragraf bloğu tamamlanmış olamaz."_s},
        {"update without id", [&] { return commands.updateIdeaTask(block({})).failure(); }, id,
         invalidId(u"İçerik yapılacağı"_s)},
        {"update under parent 0", [&] { return commands.updateIdeaTask(block({.id = 3, .parentId = -1})).failure(); },
         id, invalidId(u"Üst içerik yapılacağı"_s)},
        {"delete block of idea 0", [&] { return commands.deleteIdeaTask(0, 0).failure(); }, id,
         invalidId(u"İçerik fikri"_s)},
        {"delete block 0", [&] { return commands.deleteIdeaTask(0, 1).failure(); }, id,
         invalidId(u"İçerik yapılacağı"_s)},
        {"reorder idea 0", [&] { return commands.reorderIdeaTasks({1}, 0, {1}, std::nullopt).failure(); }, id,
         invalidId(u"İçerik fikri"_s)},
        {"reorder under parent 0", [&] { return commands.reorderIdeaTasks({1}, 1, {1}, 0).failure(); }, id,
         invalidId(u"Üst içerik yapılacağı"_s)},
        {"reorder nothing", [&] { return commands.reorderIdeaTasks({}, 1, {}, std::nullopt).failure(); }, id,
         invalidId(u"İçerik yapılacağı"_s)},
        {"reorder block 0", [&] { return commands.reorderIdeaTasks({1, 0}, 1, {0, 1}, std::nullopt).failure(); }, id,
         invalidId(u"İçerik yapılacağı"_s)},
        {"reorder twice the same",
         [&] { return commands.reorderIdeaTasks({1, 2}, 1, {2, 2}, std::nullopt).failure(); },
         u"duplicate_creator_idea_task_id", u"Sıralama listesinde aynı madde birden fazla olamaz."_s},
        {"entry of idea 0", [&] { return commands.deleteTimeEntry(5, 0).failure(); }, id,
         invalidId(u"İçerik fikri"_s)},
        {"entry 0", [&] { return commands.deleteTimeEntry(0, 1).failure(); }, id, invalidId(u"Süre kaydı"_s)},
    });
}

TEST_F(CreatorCommandsTest, InventoryAndCategoryChecks)
{
    const auto id = u"invalid_creator_id";
    const auto named = u"creator_name_required";
    // Stands for the record as it was loaded, with id 3, against which the edited record is
    // compared.
    const CreatorDevice loaded = device({.id = 3});
    const CreatorDeviceCategory category({.id = 2, .name = u"Kamera"_s});
    // Saving needs the same id in both records: 3 against none and 4 against 3 are refused with
    // the same message. Without that check, edits could land on another record. A repeated
    // category is found in the first list, {2, 2}, even though the second, {2, 3}, has no repeat.
    expectRefused({
        {"device name blank", [&] { return commands.createDevice(device({.name = u" "_s})).failure(); }, named,
         nameRequired(u"Cihaz"_s)},
        {"device category 0", [&] { return commands.createDevice(device({.categoryId = 0})).failure(); }, id,
         invalidId(u"Cihaz kategorisi"_s)},
        {"save without id", [&] { return commands.saveDeviceMetadata(std::nullopt, loaded, device({})).failure(); },
         id, invalidId(u"Envanter kaydı"_s)},
        {"save another record",
         [&] { return commands.saveDeviceMetadata(std::nullopt, device({.id = 4}), loaded).failure(); }, id,
         invalidId(u"Envanter kaydı"_s)},
        {"save name blank",
         [&] { return commands.saveDeviceMetadata(std::nullopt, device({.id = 3, .name = u"  "_s}), loaded).failure(); },
         named, nameRequired(u"Envanter kaydı"_s)},
        {"save category 0",
         [&] {
             // Any category id that is not positive is refused, here -4; the label in the message
             // tells it from a bad record id.
             return commands.saveDeviceMetadata(std::nullopt, device({.id = 3, .categoryId = -4}), loaded).failure();
         },
         id, invalidId(u"Envanter kategorisi"_s)},
        {"delete device 0", [&] { return commands.deleteDevice(0).failure(); }, id, invalidId(u"Cihaz"_s)},
        {"category name blank",
         [&] { return commands.createDeviceCategory(CreatorDeviceCategory({.name = u" "_s})).failure(); }, named,
         nameRequired(u"Kategori"_s)},
        {"rename without id",
         [&] { return commands.renameDeviceCategory(CreatorDeviceCategory({.name = u"A"_s}), u"B"_s).failure(); }, id,
         invalidId(u"Kategori"_s)},
        {"rename to blank", [&] { return commands.renameDeviceCategory(category, u"\n"_s).failure(); }, named,
         nameRequired(u"Kategori"_s)},
        {"reorder category 0", [&] { return commands.reorderDeviceCategories({2, 0}, {2, 0}).failure(); }, id,
         invalidId(u"Kategori"_s)},
        {"reorder twice the same", [&] { return commands.reorderDeviceCategories({2, 2}, {2, 3}).failure(); },
         u"duplicate_creator_category_id", u"Sıralama listesinde aynı kategori birden fazla olamaz."_s},
        {"delete category 0", [&] { return commands.deleteDeviceCategory(0).failure(); }, id,
         invalidId(u"Kategori"_s)},
    });
}

// Mind the argument order, which differs between commands: the platform link commands take the
// links first and the owner last, while replaceDeviceIdeaLinks takes the owner first. Adjusting a
// goal takes the change first and the goal id second, so (0, 0) reports the id and (0, 2) the zero
// change.
TEST_F(CreatorCommandsTest, PlatformLinkAndGoalChecks)
{
    const auto id = u"invalid_creator_id";
    const auto named = u"creator_name_required";
    // One code and one message cover two limits: the target must be at least 1 and the manual
    // progress at least 0.
    const auto goalRule = u"invalid_creator_platform_goal";
    const QString goalMessage = u"Hedef sayısı pozitif, mevcut ilerleme negatif olmamalıdır."_s;
    expectRefused({
        {"platform name blank", [&] { return commands.createPlatform(platform({.name = u" "_s})).failure(); }, named,
         nameRequired(u"Platform"_s)},
        {"platform priority 6", [&] { return commands.createPlatform(platform({.priority = 6})).failure(); },
         u"invalid_creator_platform_priority", u"Platform önceliği 1 ile 5 arasında olmalıdır."_s},
        {"update without id", [&] { return commands.updatePlatform(platform({})).failure(); }, id,
         invalidId(u"Platform"_s)},
        {"update priority 0", [&] { return commands.updatePlatform(platform({.id = 1, .priority = 0})).failure(); },
         u"invalid_creator_platform_priority", u"Platform önceliği 1 ile 5 arasında olmalıdır."_s},
        {"delete platform 0", [&] { return commands.deletePlatform(0).failure(); }, id, invalidId(u"Platform"_s)},
        {"owner reported before link", [&] { return commands.replacePlatformIdeaLinks({0}, 0).failure(); }, id,
         invalidId(u"Platform"_s)},
        {"idea link 0", [&] { return commands.replacePlatformIdeaLinks({0, 4}, 1).failure(); }, id,
         invalidId(u"İçerik fikri"_s)},
        {"device owner 0", [&] { return commands.replaceDeviceIdeaLinks(0, {}).failure(); }, id,
         invalidId(u"Cihaz"_s)},
        {"device link 0", [&] { return commands.replacePlatformDeviceLinks({-1}, 1).failure(); }, id,
         invalidId(u"Cihaz"_s)},
        {"goal of platform 0", [&] { return commands.createPlatformGoal(goal({.platformId = -1})).failure(); }, id,
         invalidId(u"Platform"_s)},
        {"goal of routine 0", [&] { return commands.createPlatformGoal(goal({.routineId = 0})).failure(); }, id,
         invalidId(u"Rutin"_s)},
        {"goal name blank", [&] { return commands.createPlatformGoal(goal({.name = u"  "_s})).failure(); }, named,
         nameRequired(u"Hedef"_s)},
        {"goal target 0", [&] { return commands.createPlatformGoal(goal({.targetCount = 0})).failure(); }, goalRule,
         goalMessage},
        {"goal progress below 0", [&] { return commands.createPlatformGoal(goal({.manualProgress = -1})).failure(); },
         goalRule, goalMessage},
        {"goal update without id", [&] { return commands.updatePlatformGoal(goal({.platformId = -1})).failure(); }, id,
         invalidId(u"Platform hedefi"_s)},
        {"delete goal 0", [&] { return commands.deletePlatformGoal(0).failure(); }, id,
         invalidId(u"Platform hedefi"_s)},
        {"adjust goal 0", [&] { return commands.adjustPlatformGoalManualProgress(0, 0).failure(); }, id,
         invalidId(u"Platform hedefi"_s)},
        {"adjust by 0", [&] { return commands.adjustPlatformGoalManualProgress(0, 2).failure(); },
         u"creator_goal_delta_required", u"Hedef ilerleme değişimi sıfır olamaz."_s},
    });
}

TEST_F(CreatorCommandsTest, ASuccessHandsTheStoreNormalizedInputThenRefreshesAndReportsUsage)
{
    // An evening time, so the test can see the clock part being removed: 21:30 on 6 March must
    // reach the store as the start of that local day.
    const Instant evening = Instant::local(2024, 3, 6, 21, 30);
    EXPECT_CALL(repository, createIdeaTask(_)).WillOnce([](const CreatorIdeaTask &sent) {
        EXPECT_EQ(sent.title(), u"Çekim"_s);
        EXPECT_EQ(sent.plannedDate(), Instant::local(2024, 3, 6));
        // Plays the store's part of assigning an id. The result must carry this 11, which shows
        // that the command returns the store's record and not its own input.
        return sent.copyWith({.id = 11});
    });
    const auto created = commands.createIdeaTask(block({.ideaId = 7, .title = u"  Çekim "_s, .plannedDate = evening}));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(created.value().id(), 11);

    EXPECT_CALL(repository, deleteTimeEntry(5, 7));
    EXPECT_TRUE(commands.deleteTimeEntry(5, 7).isSuccess());
    // An empty category order is valid input here, so the command must pass it on instead of
    // refusing it or returning early.
    EXPECT_CALL(repository, reorderDeviceCategories(std::vector<qint64>{}, std::vector<qint64>{}));
    EXPECT_TRUE(commands.reorderDeviceCategories({}, {}).isSuccess()) << "an empty order reaches the store";
    // An empty set clears the platform's links. The repository takes the platform id first, the
    // reverse of the command, so swapped arguments would show here.
    EXPECT_CALL(repository, replacePlatformIdeaLinks(3, std::set<qint64>{}));
    EXPECT_TRUE(commands.replacePlatformIdeaLinks({}, 3).isSuccess());

    // The block and the time entry both belong to idea 7 and refresh that idea; deleting the entry
    // also refreshes the time history. The category order and the platform links name no idea, so
    // they refresh the creator data as a whole.
    EXPECT_EQ(invalidator.calls, (QStringList{u"data#7"_s, u"data#7"_s, u"history"_s, u"data"_s, u"data"_s}));
    // Four successful commands give four events, although the time entry caused two refreshes.
    EXPECT_EQ(usage, QStringList(4, u"creator_used"_s));
    EXPECT_TRUE(telemetry.entries.isEmpty());

    // Built without the usage callback, which is optional: the command must still succeed and
    // simply report nothing.
    CreatorCommands offline(repository, invalidator);
    EXPECT_CALL(repository, deleteIdea(7));
    EXPECT_TRUE(offline.deleteIdea(7).isSuccess());
    EXPECT_EQ(usage.size(), 4) << "no usage event without the callback";
}

// Sends different exceptions through one command to show that the code depends on the command and
// the message on the exception.
TEST_F(CreatorCommandsTest, AStoreErrorBecomesARepositoryFailureWithTheCommandsCode)
{
    // The error is a function that throws, so it can serve directly as the action of the mocked
    // call.
    struct Case {
        const char *name;
        std::function<void()> error;
        QString message;
    };
    const Case cases[] = {
        {"state", [] { throw StateError(u"Kategori değişti veya silindi. Güncel listeyi açıp tekrar deneyin."_s); },
         u"Kategori değişti veya silindi. Güncel listeyi açıp tekrar deneyin."_s},
        {"argument", [] { throw ArgumentError(u"Kategori adı 1–500 karakter olmalı."_s, u"name"_s, u"x"_s); },
         u"Kategori adı 1–500 karakter olmalı."_s},
        {"synchronised renumbering", [] { throw StateError(u"stable-order-full-rebalance-synchronized"_s); },
         u"Bu sıralama, diğer cihazlardaki içeriği korumak için uygulanmadı. Öğeyi farklı bir konuma taşıyıp yeniden "
         "deneyin."_s},
        {"format", [] { throw FormatError(u"Tablo verisi geçersiz veya desteklenmiyor."_s); },
         u"FormatException: Tablo verisi geçersiz veya desteklenmiyor."_s},
    };
    const CreatorDeviceCategory loaded({.id = 2, .syncId = u"dev:c"_s, .name = u"Kamera"_s});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round so that the check below sees exactly one entry for the current
        // error.
        telemetry.entries.clear();
        // Set again in each round because WillOnce covers a single call. Expecting the name
        // without its spaces also shows that a rename is trimmed before it reaches the store.
        EXPECT_CALL(repository, renameDeviceCategory(_, u"Lens"_s)).WillOnce(c.error);
        const auto failure = commands.renameDeviceCategory(loaded, u" Lens "_s).failure();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, ApplicationFailureKind::repository);
        EXPECT_EQ(failure->code, u"creator_device_category_rename_failed"_s);
        EXPECT_EQ(failure->message, c.message);
        // The original exception stays attached for code that needs more than the message.
        EXPECT_TRUE(failure->error);
        EXPECT_EQ(telemetry.entries, QStringList{u"error_shown=1"_s});
    }
    // Checked after the loop, so it covers the four failed renames together: none refreshed a view
    // or reported usage.
    EXPECT_TRUE(invalidator.calls.isEmpty());
    EXPECT_TRUE(usage.isEmpty());
}

TEST_F(CreatorCommandsTest, AFailingRefreshIsReportedAsAFailureInsteadOfEscaping)
{
    // Throws from the data refresh alone, the one that deleting a goal triggers; the other two
    // overrides do nothing.
    class ThrowingInvalidator : public CreatorCommandInvalidator {
    public:
        void invalidateCreatorData(std::optional<qint64>) override { throw StateError(u"Görünüm yenilenemedi."_s); }
        void invalidateCreatorTimeHistory() override {}
        void invalidateCreatorDocument(qint64) override {}
    } throwing;
    CreatorCommands fragile(repository, throwing);
    // The store call succeeds before the refresh throws. A failure result therefore does not prove
    // that the store is unchanged, and a caller must not assume the goal still exists.
    EXPECT_CALL(repository, deletePlatformGoal(4));
    const auto failure = fragile.deletePlatformGoal(4).failure();
    ASSERT_TRUE(failure);
    // An error in the refresh gets the same code as an error in the store; only the message tells
    // them apart.
    EXPECT_EQ(failure->code, u"creator_platform_goal_delete_failed"_s);
    EXPECT_EQ(failure->message, u"Görünüm yenilenemedi."_s);
    EXPECT_EQ(telemetry.entries, QStringList{u"error_shown=1"_s});
}

// The same commands over a real database.
class CreatorCommandsOnDatabaseTest : public ::testing::Test {
protected:
    // Declared before the repository, which is built on its handle and must not outlive it.
    testing::PlannerTestDatabase db;
    SqliteCreatorRepository repository{db.database()};
    testing::RecordingCreatorInvalidator invalidator;
    testing::RecordingTelemetry telemetry;
    QStringList usage;
    CreatorCommands commands{repository, invalidator, [this](const QString &event) { usage << event; }};
};

TEST_F(CreatorCommandsOnDatabaseTest, ABlankTitleWritesNothingAndRecordsNothing)
{
    std::optional<ApplicationFailure> failure;
    // The result leaves the measured lambda through the outer variable, so one call gives both the
    // number of rows written and the failure to inspect.
    EXPECT_EQ(db.rowsWrittenBy([&] { failure = commands.createIdea(idea(u"   "_s)).failure(); }), 0);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, u"creator_name_required"_s);
    EXPECT_EQ(failure->message, u"İçerik fikri adı boş olamaz."_s);
    EXPECT_TRUE(telemetry.entries.isEmpty());
    EXPECT_TRUE(usage.isEmpty());

    // The counterpart with a usable title: the same command now stores the trimmed text and
    // reports usage, so the silence above comes from the refusal and not from the fixture.
    const auto created = commands.createIdea(idea(u"  Yeni video "_s));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(created.value().title(), u"Yeni video"_s);
    EXPECT_EQ(usage, QStringList{u"creator_used"_s});
}

TEST_F(CreatorCommandsOnDatabaseTest, RefusedStoreWritesShowTheirTurkishMessages)
{
    const qint64 ideaId = *commands.createIdea(idea(u"Video"_s)).value().id();
    std::vector<qint64> blocks;
    // Three blocks share the sort order 1e20, which leaves no value between them for a new
    // position. Doubles of that size are 16384 apart, so adding 1 would not change the number
    // either. A new order would thus need the whole list renumbered.
    for (const QString &title : {u"a"_s, u"b"_s, u"c"_s})
        blocks.push_back(
            *commands.createIdeaTask(block({.ideaId = ideaId, .title = title, .sortOrder = 1e20})).value().id());
    // The timer runs on a block, not on the idea, yet it must block deleting the idea that
    // contains it.
    db.startTimerOn(u"creator_task"_s, blocks[0]);
    // Has to come before the reorder: the refusal expected there protects content on other
    // devices, which matters once an account is bound.
    db.bindAccount();
    // Drops whatever the setup recorded, so the final check counts the two refusals alone.
    telemetry.entries.clear();

    const auto refusedDelete = commands.deleteIdea(ideaId).failure();
    ASSERT_TRUE(refusedDelete);
    EXPECT_EQ(refusedDelete->code, u"creator_idea_delete_failed"_s);
    EXPECT_EQ(refusedDelete->message,
              u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s);

    // Reads the order back from the store instead of reusing the creation order, because equal
    // sort orders do not say which block comes first.
    std::vector<qint64> shown;
    for (const CreatorIdeaTask &each : repository.loadIdeaDetail(ideaId).tasks)
        shown.push_back(*each.id());
    // Reversing the list guarantees a real change of order, so the command cannot succeed by
    // having nothing to do.
    const std::vector<qint64> reversed(shown.rbegin(), shown.rend());
    const auto refusedOrder = commands.reorderIdeaTasks(shown, ideaId, reversed, std::nullopt).failure();
    ASSERT_TRUE(refusedOrder);
    EXPECT_EQ(refusedOrder->code, u"creator_idea_task_reorder_failed"_s);
    EXPECT_EQ(refusedOrder->message, u"Bu sıralama, diğer cihazlardaki içeriği korumak için uygulanmadı. Öğeyi "
                                     "farklı bir konuma taşıyıp yeniden deneyin."_s);
    // All three rows keep their old value, so the refused reorder left no half-finished
    // renumbering behind.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_idea_tasks WHERE sort_order = 1e20"_s), 3);
    // One entry for the refused delete and one for the refused reorder.
    EXPECT_EQ(telemetry.entries, (QStringList{u"error_shown=1"_s, u"error_shown=1"_s}));
}

} // namespace
} // namespace orvel
