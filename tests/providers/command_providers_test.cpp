/*
 * Checks how command and store providers behave when a container builds, keeps and discards them.
 * Most tests open a ProviderDatabase, read commands from its container, then change something
 * underneath, such as an invalidated store or a switch, and look at which objects stayed the same
 * and what the next call does. Usage events and the creator switch differ in timing: the first
 * depends on the environment at the moment a command provider is built, the second is looked up on
 * each call. Results are confirmed in the stored rows where the command writes any.
 */
#include "providers/command_providers.h"
#include "providers/persisted_data_view_invalidator.h"
#include "providers/provider_database.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"
#include "application/recording_telemetry.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::loaded;
using testing::ProviderDatabase;
using testing::waitUntil;

// Plain providers throw straight out of read, while the asynchronous read model keeps the error in
// its state and throws it only when value() is called. The message has to be the same on both
// paths.
TEST(CommandProviders, AContainerWithoutTheDatabaseFailsOnTheFirstStoreAccess)
{
    const QString message = u"OrvelProviderScope must provide an AppDatabase."_s;
    ProviderContainer unbound;
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { unbound.read(taskRepositoryProvider); }), message);
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { unbound.read(taskCommandsProvider); }), message);
    const AsyncValue<std::vector<Task>> tasks = loaded(unbound, workspaceTasksProvider);
    ASSERT_TRUE(tasks.hasError());
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { tasks.value(); }), message);
}

TEST(CommandProviders, CommandsKeepTheStoresTheyWereBuiltWith)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    const std::shared_ptr<TaskCommands> commands = container.read(taskCommandsProvider);
    const std::shared_ptr<TaskRepository> store = container.read(taskRepositoryProvider);
    // Loading must finish first; otherwise isLoading() below could still be the first load and
    // would prove no reload.
    ASSERT_TRUE(loaded(container, workspaceTasksProvider).hasValue());
    // Keeps the read model watched until the end of the test, as a screen would while the store
    // under it is replaced.
    const ProviderSubscription watching = container.listen(workspaceTasksProvider, [](const auto &) {});

    container.invalidate(taskRepositoryProvider);
    EXPECT_TRUE(container.read(workspaceTasksProvider).isLoading()) << "a read model that watches the store reloads";
    invalidatePersistedDataViews(container.ref());
    // Compares pointers: the commands read at the start must still be the ones the container hands
    // out, even after both invalidations.
    EXPECT_EQ(container.read(taskCommandsProvider), commands) << "the command object is not rebuilt";
    EXPECT_NE(container.read(taskRepositoryProvider), store) << "the store provider has a new instance";

    // The store held by these commands is no longer the provider's, yet it writes to the same
    // database, so exactly one row is found.
    ASSERT_TRUE(commands->createRoot(u"Rapor"_s).isSuccess()) << "the command still writes through its own store";
    EXPECT_EQ(db.files.count(u"SELECT COUNT(*) FROM tasks WHERE title = 'Rapor'"_s), 1);
}

struct TelemetryCase {
    const char *name;
    // Success is reported separately so that a refused command isn't mistaken for one whose event
    // was held back.
    std::function<bool(ProviderContainer &)> run; // true when the command succeeded
    // The whole text of the one entry expected from the telemetry; the test compares complete
    // lists, so an extra event fails it too.
    QString event;
};

const TelemetryCase kTelemetryCases[] = {
    {"task", [](ProviderContainer &c) { return c.read(taskCommandsProvider)->createRoot(u"Rapor"_s).isSuccess(); },
     u"task_created=1"_s},
    {"category",
     [](ProviderContainer &c) { return c.read(categoryCommandsProvider)->create(Category({.name = u"İş"_s})).isSuccess(); },
     u"category_created=1"_s},
    {"routine",
     [](ProviderContainer &c) {
         return c.read(routineCommandsProvider)
             ->create(Routine({.title = u"Okuma"_s, .createdAt = Instant::local(2024, 3, 1, 8)}))
             .isSuccess();
     },
     u"routine_created=1"_s},
    {"budget",
     [](ProviderContainer &c) {
         return c.read(budgetCommandsProvider)
             ->saveEntry(BudgetEntry({.title = u"Market"_s,
                                      .amountMinor = 500,
                                      .entryDate = Instant::local(2024, 3, 5),
                                      .createdAt = Instant::local(2024, 3, 5, 12)}))
             .isSuccess();
     },
     u"budget_used=1"_s},
};

// The switch is read when a command provider builds; " 1" counts as switched off too.
TEST(CommandProviders, UsageEventsFollowTheNetworkSwitch)
{
    struct SwitchCase {
        // Null means the variable is removed from the environment, which differs from setting it
        // to an empty text.
        const char *value;
        bool recorded;
    };
    // Being set isn't enough to switch the network off: "0" still records, while "1" and " 1"
    // don't.
    for (const SwitchCase &network : {SwitchCase{nullptr, true}, SwitchCase{"0", true}, SwitchCase{"1", false},
                                      SwitchCase{" 1", false}}) {
        for (const TelemetryCase &c : kTelemetryCases) {
            SCOPED_TRACE(std::string(c.name) + " with " + (network.value ? '"' + std::string(network.value) + '"' : "no switch"));
            if (network.value)
                qputenv("ORVEL_DISABLE_NETWORK", network.value);
            else
                qunsetenv("ORVEL_DISABLE_NETWORK");
            // A new container for each pair makes the command provider build again and read the
            // value just set. With one shared container, the value seen by the first build would
            // hold for the later cases.
            ProviderDatabase db;
            // Not handed to the container, so it has to exist before the command runs.
            testing::RecordingTelemetry telemetry;
            ASSERT_TRUE(c.run(db.container));
            EXPECT_EQ(telemetry.entries, network.recorded ? QStringList{c.event} : QStringList{});
        }
    }
    // The environment belongs to the process, so the variable is taken away again for the tests
    // that follow.
    qunsetenv("ORVEL_DISABLE_NETWORK");
}

TEST(CommandProviders, TheCreatorSwitchIsAskedOnEveryCall)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    const auto commands = container.read(creatorProductionStageCommandsProvider);
    // An idea without an id is refused even when the feature is on, so both states of the switch
    // end in a failure and the code tells which check answered. It also means the calls save
    // nothing.
    const CreatorContentIdea unsaved({.title = u"Video"_s});
    const auto failureCode = [&] { return commands->saveIdeaMetadata(unsaved, unsaved).failure()->code; };

    EXPECT_EQ(failureCode(), u"creator_production_stages_disabled"_s) << "off until the stored switch is read";
    // The stored switch arrives asynchronously, so the provider is read again until it turns true.
    ASSERT_TRUE(waitUntil([&] { return container.read(creatorFeatureProvider); })) << "a missing row means on";
    EXPECT_EQ(failureCode(), u"invalid_creator_id"_s);

    container.controller(creatorFeatureProvider)->setEnabled(false);
    EXPECT_EQ(failureCode(), u"creator_production_stages_disabled"_s);
    EXPECT_EQ(container.read(creatorProductionStageCommandsProvider), commands) << "without rebuilding the command";
    // Switching off takes effect for the next call and is also written to the settings, as the
    // text 0.
    EXPECT_EQ(db.files.value(u"SELECT value FROM app_settings WHERE key = 'orvel_creator_enabled'"_s).toText(), u"0"_s);
}

// A rebuilt notes store is a new store: bindings of the one before it no longer pass.
TEST(CommandProviders, ARebuiltNotesStoreRefusesTheBindingsOfTheOldOne)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    const std::shared_ptr<NotesStorePort> store = container.read(notesStoreFactoryProvider);
    const NotesStoreSession binding = store->bind();
    // A second read gives the same store, so the new one below can only come from the
    // invalidation.
    EXPECT_EQ(container.read(notesStoreFactoryProvider), store);

    container.invalidate(notesStoreFactoryProvider);
    const std::shared_ptr<NotesStorePort> rebuilt = container.read(notesStoreFactoryProvider);
    ASSERT_NE(rebuilt, store);
    // The old store still accepts its own binding; the refusal that follows is therefore about
    // which store issued it, not about the binding having expired.
    EXPECT_NO_THROW(store->validateBinding(binding));
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { rebuilt->validateBinding(binding); }),
              u"Not çalışma alanı değişti. Notlar bölümünü yeniden açın."_s);
    // Rules out a rebuilt store that refuses whatever it is given.
    EXPECT_NO_THROW(rebuilt->validateBinding(rebuilt->bind()));
}

} // namespace
} // namespace orvel
