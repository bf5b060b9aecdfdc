/*
 * Checks the lists of views that have to load again when stored data is replaced as a whole. The
 * registry supplies the providers and the recorder tells which ones each function names, so a read
 * model left out of the lists fails under its own name. The other tests check that loaded values
 * really go back to loading, and that the restore list follows the network switch in the
 * environment.
 */
#include "providers/container/provider_registry.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/persisted_data_view_invalidator.h"
#include "providers/provider_database.h"
#include "providers/read_models/budget_read_model_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::invalidationsOf;

// The name is a view with its own length and need not end in a null character, so the length is
// passed along.
QString nameOf(const ProviderBase &provider)
{
    return QString::fromLatin1(provider.name().data(), qsizetype(provider.name().size()));
}

// One read model of each group, so that every group is linked into this test.
const ProviderBase *const kReadModelGroups[] = {
    &workspaceTasksProvider,   &taskTimeTotalsProvider,   &timerHistoryProvider,
    &categoriesProvider,       &budgetEntriesProvider,    &routinesProvider,
    &calendarEventsProvider,   &focusWeeklyPlanProvider,  &creatorInventoryProvider,
    &creatorCustomFieldDefinitionsProvider,
};

// Every read model of the program loads through a future provider; a list that misses one
// leaves a view showing data that a restore or a sync replaced.
TEST(PersistedDataViews, TheWholeApplicationListReachesEveryReadModel)
{
    // A group missing from the registry would make the loop below check fewer providers without
    // failing, so the test stops here instead.
    for (const ProviderBase *group : kReadModelGroups)
        ASSERT_EQ(ProviderRegistry::find(group->name()), group);
    ProviderContainer container;
    const QStringList everything = invalidationsOf(container, [&] { invalidatePersistedDataViews(container.ref()); });
    const QStringList creator = invalidationsOf(container, [&] { invalidateCreatorDataViews(container.ref()); });
    // The notes binding is no read model: only a replaced database file binds it anew.
    const QStringList restored =
        invalidationsOf(container, [&] { invalidateRestoredSyncInstallation(container.ref()); });
    EXPECT_EQ(everything.first(), u"+notesDataRevisionProvider"_s) << "the notes revision rises before anything else";
    // A set drops repeats: a list of three with one name twice gives a set of two, and the sizes
    // differ.
    EXPECT_EQ(everything.size(), QSet<QString>(everything.begin(), everything.end()).size()) << "each once";

    int readModels = 0;
    for (const ProviderBase *provider : ProviderRegistry::all()) {
        if (testing::isTestProvider(*provider) || provider->kind() != ProviderKind::future)
            continue;
        ++readModels;
        const QString name = nameOf(*provider);
        SCOPED_TRACE(name.toStdString());
        // Two booleans differ only if exactly one is true, so this fails for a name in neither
        // list as well as for a name in both.
        EXPECT_NE(everything.contains(name), restored.contains(name)) << "in exactly one of the two lists";
        if (name.startsWith(u"creator"_s)) {
            EXPECT_TRUE(creator.contains(name));
        }
    }
    // A lower bound, so that the loop cannot pass by finding few providers or none.
    EXPECT_GE(readModels, 56);
}

TEST(PersistedDataViews, LoadedValuesLoadAgain)
{
    testing::ProviderDatabase db;
    ProviderContainer &container = db.container;
    const ProviderSubscription tasks = container.listen(workspaceTasksProvider, [](const auto &) {});
    // The key selects the member, so the reads below must use the same {0, 50} to see the watched
    // page.
    const ProviderSubscription trash = container.listen(archivedTaskPageProvider({0, 50}), [](const auto &) {});
    const ProviderSubscription ideas = container.listen(creatorInventoryProvider, [](const auto &) {});
    const auto allLoaded = [&] {
        return !container.read(workspaceTasksProvider).isLoading()
               && !container.read(archivedTaskPageProvider({0, 50})).isLoading()
               && !container.read(creatorInventoryProvider).isLoading();
    };
    ASSERT_TRUE(testing::waitUntil(allLoaded));

    invalidatePersistedDataViews(container.ref());
    EXPECT_TRUE(container.read(workspaceTasksProvider).isLoading());
    EXPECT_TRUE(container.read(archivedTaskPageProvider({0, 50})).isLoading());
    EXPECT_TRUE(container.read(creatorInventoryProvider).isLoading());
    // Loading again must also come to an end, not just begin.
    ASSERT_TRUE(testing::waitUntil(allLoaded));
}

// The account controller exists only in a run with sync enabled; " 1" switches sync off too.
TEST(PersistedDataViews, TheRestoreListNamesTheAccountOnlyWhenSyncIsOn)
{
    struct Case {
        const char *network;
        QStringList invalidated;
    };
    const QStringList always{u"notesBindingProvider"_s, u"syncRepositoryProvider"_s};
    const Case cases[] = {
        {nullptr, always + QStringList{u"syncAccountControllerProvider"_s}},
        {"1", always},
        {" 1 ", always},
    };
    ProviderContainer container;
    // The container stays the same while the variable changes, so the cases pass only if each call
    // reads the switch anew.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.network ? c.network : "(unset)");
        if (c.network)
            qputenv("ORVEL_DISABLE_NETWORK", c.network);
        else
            qunsetenv("ORVEL_DISABLE_NETWORK");
        EXPECT_EQ(invalidationsOf(container, [&] { invalidateRestoredSyncInstallation(container.ref()); }), c.invalidated);
    }
    // The variable belongs to the whole process and would otherwise still be set for tests that
    // run later.
    qunsetenv("ORVEL_DISABLE_NETWORK");
}

} // namespace
} // namespace orvel
