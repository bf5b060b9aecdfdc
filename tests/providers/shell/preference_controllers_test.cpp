/*
 * Checks how settings kept as text rows in app_settings turn into provider values. A test seeds a
 * row, touches the provider or its controller in a fresh ProviderDatabase, looks at the default
 * that shows while the read is outstanding, lets the read finish with settle or by waiting for
 * ready, and then compares both the shown value and the row. The two are compared apart because
 * they may differ after a refused write. Seeding has to come before refuseSettingWrites, whose
 * trigger also stops the test's own inserts.
 */
#include "providers/provider_database.h"
#include "providers/shell/preference_providers.h"
#include "providers/shell/shell_providers.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::ProviderDatabase;
using testing::settle;

// Writes straight to the table, past the controllers, so a case can hold text such as "LIGHT" or "
// 1" exactly as given.
void store(ProviderDatabase &db, const QString &key, const QString &value)
{
    db.files.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)"_s, {key, value});
}

// Reads the row itself instead of the controller's state, which is how a test tells a mode that is
// only shown from one that was stored.
SqlValue stored(ProviderDatabase &db, const QString &key)
{
    return db.files.value(u"SELECT value FROM app_settings WHERE key = ?"_s, {key});
}

// Writes of app_settings fail on the writer connection, as on a full disk.
void refuseSettingWrites(ProviderDatabase &db)
{
    // A TEMP trigger lives in the connection that creates it, so the database file's own schema
    // stays as it was. BEFORE INSERT also fires for INSERT OR REPLACE, and RAISE(ABORT) undoes the
    // whole statement, so the old row survives the refused write. A plain UPDATE would get past
    // this trigger.
    db.files.execute(u"CREATE TEMP TRIGGER refuse_settings BEFORE INSERT ON app_settings "
                     "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"_s);
}

// The text is neither trimmed nor folded to lower case: "LIGHT" and "light " end up dark just like
// a missing row.
TEST(ThemeModeController, OnlyExactlyLightGivesTheLightTheme)
{
    const struct {
        const char *stored; // null: no row
        ThemeMode mode;
    } cases[] = {{nullptr, ThemeMode::dark}, {"light", ThemeMode::light}, {"dark", ThemeMode::dark},
                 {"LIGHT", ThemeMode::dark}, {"light ", ThemeMode::dark}, {"system", ThemeMode::dark}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        // A new database and container for each case, so neither the row nor a value already
        // loaded carries over to the next one.
        ProviderDatabase db;
        if (c.stored)
            store(db, u"theme_mode"_s, QString::fromLatin1(c.stored));
        // Even the "light" case must give dark here; the row can only show after settle has let
        // the outstanding read finish.
        EXPECT_EQ(db.container.read(themeModeProvider), ThemeMode::dark) << "dark until the row is read";
        settle();
        EXPECT_EQ(db.container.read(themeModeProvider), c.mode);
    }
}

TEST(ThemeModeController, AChoiceBeforeTheReadWinsAndIsStored)
{
    ProviderDatabase db;
    store(db, u"theme_mode"_s, u"dark"_s);
    // Made before settle, so the choice and the read of the old "dark" overlap.
    db.container.controller(themeModeProvider)->setMode(ThemeMode::light);
    EXPECT_EQ(db.container.read(themeModeProvider), ThemeMode::light);
    settle();
    EXPECT_EQ(db.container.read(themeModeProvider), ThemeMode::light) << "the late read leaves the choice alone";
    EXPECT_EQ(stored(db, u"theme_mode"_s).toText(), u"light"_s);

    db.container.controller(themeModeProvider)->setMode(ThemeMode::dark);
    // There is no settle between setMode and this check, so the write must be complete when
    // setMode returns.
    EXPECT_EQ(stored(db, u"theme_mode"_s).toText(), u"dark"_s);
}

// The row keeps dark here, so the late read really brings a value that differs from the choice.
// After the failure the shown mode and the row disagree on purpose: light is shown, dark is
// stored. TaskSortModeController goes back instead.
TEST(ThemeModeController, AFailedWriteThrowsAndKeepsTheNewModeAlsoAgainstTheLateRead)
{
    ProviderDatabase db;
    store(db, u"theme_mode"_s, u"dark"_s);
    refuseSettingWrites(db);
    EXPECT_THROW(db.container.controller(themeModeProvider)->setMode(ThemeMode::light), std::exception);
    EXPECT_EQ(db.container.read(themeModeProvider), ThemeMode::light);
    settle();
    EXPECT_EQ(db.container.read(themeModeProvider), ThemeMode::light) << "the stored dark comes too late";
    EXPECT_EQ(stored(db, u"theme_mode"_s).toText(), u"dark"_s);
}

// A name that differs by one trailing space or one letter's case counts as unknown and gives
// manual, the same result as no row.
TEST(TaskSortModeController, TheStoredNameMustMatchExactly)
{
    const struct {
        const char *stored; // null: no row
        TaskSortMode mode;
    } cases[] = {{nullptr, TaskSortMode::manual},          {"createdAt", TaskSortMode::createdAt},
                 {"plannedDate", TaskSortMode::plannedDate}, {"createdAt ", TaskSortMode::manual},
                 {"createdat", TaskSortMode::manual},        {"manual", TaskSortMode::manual}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        ProviderDatabase db;
        if (c.stored)
            store(db, u"task_sort_mode_v2"_s, QString::fromLatin1(c.stored));
        const auto controller = db.container.controller(taskSortModeProvider);
        EXPECT_FALSE(controller->ready());
        // The mode alone can't tell whether the read is over, since manual is both the default and
        // a possible result. That is why these tests wait for ready.
        ASSERT_TRUE(testing::waitUntil([&] { return controller->ready(); }));
        EXPECT_EQ(db.container.read(taskSortModeProvider), c.mode);
    }
}

TEST(TaskSortModeController, AChoiceBeforeTheReadWins)
{
    ProviderDatabase db;
    store(db, u"task_sort_mode_v2"_s, u"createdAt"_s);
    const auto controller = db.container.controller(taskSortModeProvider);
    controller->setMode(TaskSortMode::plannedDate);
    // Waiting for ready after the choice makes sure the outstanding read has had its chance to
    // overwrite plannedDate.
    ASSERT_TRUE(testing::waitUntil([&] { return controller->ready(); }));
    EXPECT_EQ(controller->state(), TaskSortMode::plannedDate);
    EXPECT_EQ(stored(db, u"task_sort_mode_v2"_s).toText(), u"plannedDate"_s);
}

TEST(TaskSortModeController, AFailedChoiceBeforeTheReadFallsBackToManualAndTheReadLeavesIt)
{
    ProviderDatabase db;
    store(db, u"task_sort_mode_v2"_s, u"createdAt"_s);
    refuseSettingWrites(db);
    const auto controller = db.container.controller(taskSortModeProvider);
    EXPECT_THROW(controller->setMode(TaskSortMode::plannedDate), std::exception);
    // The controller goes back to what it knows to be stored. Before the read that is nothing, so
    // it shows manual although the row says createdAt.
    EXPECT_EQ(controller->state(), TaskSortMode::manual) << "nothing was known to be stored yet";
    ASSERT_TRUE(testing::waitUntil([&] { return controller->ready(); }));
    EXPECT_EQ(controller->state(), TaskSortMode::manual) << "a choice was made, so the read changes nothing";
}

// The fallback follows successful writes: createdAt is loaded, manual is stored, plannedDate is
// refused, and the state returns to manual.
TEST(TaskSortModeController, AFailedWriteBringsBackTheStoredModeAndLaterWritesStillGo)
{
    ProviderDatabase db;
    store(db, u"task_sort_mode_v2"_s, u"createdAt"_s);
    const auto controller = db.container.controller(taskSortModeProvider);
    ASSERT_TRUE(testing::waitUntil([&] { return controller->ready(); }));
    controller->setMode(TaskSortMode::manual);

    refuseSettingWrites(db);
    EXPECT_THROW(controller->setMode(TaskSortMode::plannedDate), std::exception);
    EXPECT_EQ(controller->state(), TaskSortMode::manual) << "the last mode that was stored, not the loaded one";

    // Lets inserts through again; the next choice shows that one refused write does not block the
    // controller for good.
    db.files.execute(u"DROP TRIGGER temp.refuse_settings"_s);
    controller->setMode(TaskSortMode::createdAt);
    EXPECT_EQ(controller->state(), TaskSortMode::createdAt);
    EXPECT_EQ(stored(db, u"task_sort_mode_v2"_s).toText(), u"createdAt"_s);
}

// The stored switches that read as on only for one exact text, each with its default.
TEST(StoredSwitches, EachReadsItsOwnRowExactly)
{
    // The two switches lean opposite ways. In these cases the creator switch is off only for "0",
    // so "false" leaves it on, while advanced mode is on only for "1", so "true" and " 1" leave it
    // off. Each case writes one key, and the other column then shows that switch's value without a
    // row: creator on, advanced off.
    const struct {
        const char *key;
        const char *stored; // null: no row
        bool creator;       // creatorFeatureProvider once read
        bool advanced;      // routineAdvancedModeProvider once read
    } cases[] = {
        {"orvel_creator_enabled", nullptr, true, false},  {"orvel_creator_enabled", "0", false, false},
        {"orvel_creator_enabled", "1", true, false},      {"orvel_creator_enabled", "false", true, false},
        {"routine_advanced_mode", "1", true, true},       {"routine_advanced_mode", "0", true, false},
        {"routine_advanced_mode", "true", true, false},   {"routine_advanced_mode", " 1", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.stored ? c.stored : "no row"));
        ProviderDatabase db;
        if (c.stored)
            store(db, QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        // With no row the creator switch still starts as off and turns on only when the read has
        // found nothing.
        EXPECT_FALSE(db.container.read(creatorFeatureProvider)) << "off until the row is read";
        EXPECT_FALSE(db.container.read(routineAdvancedModeProvider));
        settle();
        EXPECT_EQ(db.container.read(creatorFeatureProvider), c.creator);
        EXPECT_EQ(db.container.read(creatorCollaborationFeatureProvider), c.creator);
        EXPECT_EQ(db.container.read(routineAdvancedModeProvider), c.advanced);
        EXPECT_TRUE(db.container.read(taskPlanningFeatureProvider));
    }
}

TEST(StoredSwitches, ChoicesBeforeTheReadWinAndCollaborationsFollowTheCreatorSwitchAtOnce)
{
    ProviderDatabase db;
    store(db, u"routine_advanced_mode"_s, u"0"_s);
    db.container.controller(routineAdvancedModeProvider)->setAdvanced(true);
    settle();
    EXPECT_TRUE(db.container.read(routineAdvancedModeProvider)) << "the late read leaves the choice alone";
    EXPECT_EQ(stored(db, u"routine_advanced_mode"_s).toText(), u"1"_s);

    // The creator switch must have loaded before the listener is added. Otherwise its change from
    // off to on would reach the listener as well and the list would not be just one false.
    db.container.read(creatorFeatureProvider);
    settle();
    ASSERT_TRUE(db.container.read(creatorCollaborationFeatureProvider));
    std::vector<bool> heard;
    const auto subscription =
        db.container.listen(creatorCollaborationFeatureProvider, [&](bool on) { heard.push_back(on); });
    db.container.controller(creatorFeatureProvider)->setEnabled(false);
    // Read before settle: the derived value must already follow the switch.
    EXPECT_FALSE(db.container.read(creatorCollaborationFeatureProvider));
    settle();
    // The braces build a vector with the single element false, not an empty one. Settling first
    // gives a second, unwanted notification time to arrive.
    EXPECT_EQ(heard, std::vector<bool>{false}) << "a listener hears the change once";
    EXPECT_EQ(stored(db, u"orvel_creator_enabled"_s).toText(), u"0"_s);
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

TEST(SyncIntervalController, LoadsTheStoredChoiceAndStoresOnlyAChange)
{
    ProviderDatabase db;
    store(db, u"orvel_cloud_sync_interval"_s, u"300"_s);
    const auto controller = db.container.controller(syncIntervalPreferenceProvider);
    EXPECT_EQ(controller->state(), SyncIntervalPreference::standard) << "standard until the row is read";
    ASSERT_TRUE(testing::waitUntil([&] { return controller->ready(); }));
    EXPECT_EQ(controller->state(), SyncIntervalPreference::powerSaver) << "the older stored 300 is the power saver";

    // The state is already powerSaver, so nothing is written and the row keeps its older spelling
    // "300".
    controller->setPreference(SyncIntervalPreference::powerSaver);
    EXPECT_EQ(stored(db, u"orvel_cloud_sync_interval"_s).toText(),
              u"300"_s)
        << "choosing the shown value again writes nothing";

    // The detour over standard makes the second call a real change, and that write replaces "300"
    // with "power_saver".
    controller->setPreference(SyncIntervalPreference::standard);
    controller->setPreference(SyncIntervalPreference::powerSaver);
    EXPECT_EQ(stored(db, u"orvel_cloud_sync_interval"_s).toText(),
              u"power_saver"_s);
    EXPECT_EQ(db.container.read(syncIntervalPreferenceProvider), SyncIntervalPreference::powerSaver);
}

TEST(SyncIntervalController, AFailedWriteKeepsTheStoredChoiceShown)
{
    ProviderDatabase db;
    const auto controller = db.container.controller(syncIntervalPreferenceProvider);
    // Waiting for the read first means the standard checked below is the loaded result and not the
    // value shown before loading.
    ASSERT_TRUE(testing::waitUntil([&] { return controller->ready(); }));
    refuseSettingWrites(db);
    EXPECT_THROW(controller->setPreference(SyncIntervalPreference::powerSaver), std::exception);
    EXPECT_EQ(controller->state(), SyncIntervalPreference::standard);
}

} // namespace
} // namespace orvel
