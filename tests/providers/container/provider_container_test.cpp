/*
 * Pins down the rules of the provider container: when a body runs, how long its value lives, and
 * how a change reaches the providers and listeners that depend on it. The providers declared here
 * write to a shared journal when their bodies run, and the tests compare that journal to see which
 * bodies ran and in what order. Invalidation discards a value at once, but rebuilding waits for a
 * read or for the container's next turn, which settle and waitUntil let happen. Future and stream
 * providers work on other threads and deliver on the container's own.
 */
#include "providers/container/controller_provider.h"
#include "providers/container/future_provider.h"
#include "providers/container/provider.h"
#include "providers/container/provider_container.h"
#include "providers/container/provider_family.h"
#include "providers/container/state_provider.h"
#include "providers/container/stream_provider.h"
#include "providers/provider_test_support.h"
#include "core/utils/change_notifier.h"
#include "core/utils/state_controller.h"

#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::loaded;
using testing::settle;
using testing::waitUntil;

// What the bodies did, in order.
QStringList journal;

// A value that counts how many of it exist, so a test sees every one destroyed.
struct Counted {
    // Only built is reset between tests. A leftover in alive would carry over, so the fixture
    // checks it for zero after each test.
    static inline int alive = 0;
    static inline int built = 0;
    explicit Counted(int number) : number(number) { ++alive, ++built; }
    // A copy made by the default constructor would skip the increment but still run the decrement,
    // and alive would fall too low.
    Counted(const Counted &) = delete;
    ~Counted() { --alive; }
    int number;
};
using CountedPtr = std::shared_ptr<const Counted>;

// A → B → C, and C also watches A directly.
const Provider<int> baseProvider("test:baseProvider", [](ProviderRef &) {
    journal << u"base"_s;
    return 1;
});
// Writes its name before it watches, so a first read is logged from the outside in: middle, then
// base. The value is 1 + 10 = 11.
const Provider<int> middleProvider("test:middleProvider", [](ProviderRef &ref) {
    journal << u"middle"_s;
    return ref.watch(baseProvider) + 10;
});
// With both inputs built, the value is 1 + 11 + 100 = 112. The two paths to the base are there to
// show whether one change would run this body twice.
const Provider<int> topProvider("test:topProvider", [](ProviderRef &ref) {
    journal << u"top"_s;
    return ref.watch(baseProvider) + ref.watch(middleProvider) + 100;
});

// Keys equal by value: two instances with the same fields are one key.
struct PageQuery {
    qint64 offset;
    qint64 size;
    bool operator==(const PageQuery &) const = default;
    // Has to use the same fields as the comparison, because two keys that are equal must also hash
    // alike to find the same member.
    std::size_t hash() const { return hashCombine(hashOf(offset), hashOf(size)); }
};
// The offset becomes the number of the value, and each build makes a new object, so comparing
// pointers tells a kept member from a rebuilt one. No lifetime is given, yet an unwatched member
// is dropped at the next turn.
const ProviderFamily<Provider<CountedPtr>, PageQuery> pageProvider("test:pageProvider", [](ProviderRef &, const PageQuery &query) {
    journal << u"page %1/%2"_s.arg(query.offset).arg(query.size);
    return std::make_shared<const Counted>(int(query.offset));
});

const Provider<CountedPtr> sharedProvider(
    "test:sharedProvider",
    [](ProviderRef &) {
        journal << u"shared"_s;
        return std::make_shared<const Counted>(7);
    },
    ProviderLifetime::autoDispose);
// Watches the shared value without holding it, so a listener here keeps that value alive only
// through this provider. Both are auto-disposed, and the whole chain goes when the listener
// leaves.
const Provider<int> sharedReaderProvider(
    "test:sharedReaderProvider", [](ProviderRef &ref) { return ref.watch(sharedProvider)->number; },
    ProviderLifetime::autoDispose);

// Watches the base only so that invalidating the base discards this value too. The callbacks copy
// the name, since the loop variable is gone by the time they run.
const Provider<int> disposingProvider("test:disposingProvider", [](ProviderRef &ref) {
    ref.watch(baseProvider);
    for (const QString &name : {u"first"_s, u"second"_s, u"third"_s})
        ref.onDispose([name] { journal << name; });
    return 0;
});

class ProviderContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal is shared by the whole program, so entries of an earlier test would
        // otherwise show up in this one's comparisons.
        journal.clear();
        Counted::built = 0;
    }
    // Runs after the test body has returned and its local containers are destroyed, so a count
    // above zero means that someone still holds a value.
    void TearDown() override { EXPECT_EQ(Counted::alive, 0) << "a value outlived its container"; }
};

TEST_F(ProviderContainerTest, BuildsNothingBeforeTheFirstReadAndThenOnlyOnce)
{
    ProviderContainer container;
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(container.read(middleProvider), 11);
    EXPECT_EQ(journal, (QStringList{u"middle"_s, u"base"_s}));
    EXPECT_EQ(container.read(topProvider), 112);
    EXPECT_EQ(container.read(middleProvider), 11);
    // Reading the top added only its own entry: the base and the middle were already built and
    // were used as they stood.
    EXPECT_EQ(journal, (QStringList{u"middle"_s, u"base"_s, u"top"_s}));
}

// Compares pointers to tell members apart, then discards first one member and later the whole
// family.
TEST_F(ProviderContainerTest, FamilyMembersAreOnePerKeyByValue)
{
    ProviderContainer container;
    const CountedPtr first = container.read(pageProvider(PageQuery{0, 50}));
    EXPECT_EQ(container.read(pageProvider(PageQuery{0, 50})), first) << "an equal key is the same member";
    const CountedPtr second = container.read(pageProvider(PageQuery{50, 50}));
    EXPECT_NE(second, first);
    EXPECT_EQ(journal, (QStringList{u"page 0/50"_s, u"page 50/50"_s}));

    container.invalidate(pageProvider(PageQuery{0, 50}));
    EXPECT_NE(container.read(pageProvider(PageQuery{0, 50})), first);
    EXPECT_EQ(container.read(pageProvider(PageQuery{50, 50})), second) << "only that member was discarded";

    container.invalidate(pageProvider);
    EXPECT_NE(container.read(pageProvider(PageQuery{50, 50})), second) << "the whole family was discarded";
    // Two first builds, one rebuild of page 0 after its own invalidation and one rebuild of page
    // 50 after the family's make four.
    EXPECT_EQ(journal.size(), 4);
}

TEST_F(ProviderContainerTest, AutoDisposedValueGoesWithItsLastWatcherAndComesBackWithTheNext)
{
    // Both subscriptions end with the inner block, so the count after it shows whether the value
    // went with them, without waiting for a turn.
    ProviderContainer container;
    {
        const ProviderSubscription direct = container.listen(sharedProvider, [](const CountedPtr &) {});
        const ProviderSubscription indirect = container.listen(sharedReaderProvider, [](int) {});
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_EQ(journal, QStringList{u"shared"_s}) << "two watchers share one value";
    }
    EXPECT_EQ(Counted::alive, 0) << "discarded when the last watcher left";
    const ProviderSubscription again = container.listen(sharedReaderProvider, [](int) {});
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(journal, (QStringList{u"shared"_s, u"shared"_s}));

    // Read without a watcher, it lasts until the container's next turn.
    container.read(pageProvider(PageQuery{1, 1}));
    // One is the shared value, which still has a watcher, and the other is the page just read,
    // which has none and is gone after settle.
    EXPECT_EQ(Counted::alive, 2);
    settle();
    EXPECT_EQ(Counted::alive, 1);
}

TEST_F(ProviderContainerTest, InvalidationRebuildsEachDependantOnceInDependencyOrder)
{
    ProviderContainer container;
    QList<int> heard;
    // Listening already builds the chain, so the journal is cleared afterwards to leave only the
    // rebuild.
    const ProviderSubscription watching = container.listen(topProvider, [&](int value) { heard << value; });
    journal.clear();

    container.invalidate(baseProvider);
    EXPECT_TRUE(journal.isEmpty()) << "rebuilding waits for the container's next turn";
    settle();
    // The first build logs the dependant first; a rebuild runs the other way, with each provider
    // after what it watches. The top would run too early if its direct link to the base were
    // followed before the middle was ready.
    EXPECT_EQ(journal, (QStringList{u"base"_s, u"middle"_s, u"top"_s}));
    EXPECT_EQ(heard, QList<int>{112});

    container.invalidate(middleProvider);
    settle();
    // Skips the three entries of the first rebuild. The base is missing from the rest because
    // invalidation spreads to watchers, not to what is watched.
    EXPECT_EQ(journal.mid(3), (QStringList{u"middle"_s, u"top"_s})) << "what it watches stays";
}

// Covers three ways to lose a value: its own invalidation, that of a provider it watches, and the
// end of the container.
TEST_F(ProviderContainerTest, DisposalCallbacksRunInRegistrationOrderOnEveryDiscard)
{
    const QStringList once{u"first"_s, u"second"_s, u"third"_s};
    {
        ProviderContainer container;
        container.read(disposingProvider);
        container.invalidate(disposingProvider);
        // The first entry is the base, built when the body watched it. The callbacks follow at
        // once, before the container takes a turn.
        EXPECT_EQ(journal.mid(1), once);

        // Callbacks belong to one built value, so the body must run again to register them before
        // the next discard can be observed.
        container.read(disposingProvider);
        journal.clear();
        container.invalidate(baseProvider); // a rebuild of what it watches discards it too
        EXPECT_EQ(journal, once);

        container.read(disposingProvider);
        journal.clear();
    }
    EXPECT_EQ(journal, once) << "and when the container ends";
}

// Future bodies: the work runs off the container's thread and arrives back on it.
std::atomic<QThread *> workThread = nullptr;
// The body runs on the container's thread and only the function it returns runs elsewhere, which
// is why the thread is noted inside that function. The variable is atomic because the worker
// writes it and the test reads it.
const FutureProvider<int> slowNumberProvider("test:slowNumberProvider", [](ProviderRef &) -> FutureWork<int> {
    journal << u"slow"_s;
    return [] {
        workThread = QThread::currentThread();
        return 41;
    };
});
const FutureProvider<int> failingProvider("test:failingProvider", [](ProviderRef &) -> FutureWork<int> {
    return []() -> int { throw StateError(u"Kayıt okunamadı."_s); };
});
// Throws in the body itself, before there is any work to run, whereas the provider above fails
// inside its work. Both must end in the same error state.
const FutureProvider<int> failingAtOnceProvider("test:failingAtOnceProvider", [](ProviderRef &) -> FutureWork<int> {
    throw StateError(u"OrvelProviderScope must provide an AppDatabase."_s);
});
// The dependency is registered in the body, on the container's thread, while get() is left to the
// work, which runs off it. The result is 41 + 1 = 42.
const FutureProvider<int> sumProvider("test:sumProvider", [](ProviderRef &ref) -> FutureWork<int> {
    journal << u"sum"_s;
    const ProviderFuture<int> slow = ref.watchFuture(slowNumberProvider);
    return [slow] { return slow.get() + 1; };
});
// One of the two inputs succeeds, so the error can only come from the failing one, rethrown by
// get().
const FutureProvider<int> sumOfFailingProvider("test:sumOfFailingProvider", [](ProviderRef &ref) -> FutureWork<int> {
    const ProviderFuture<int> slow = ref.watchFuture(slowNumberProvider);
    const ProviderFuture<int> failing = ref.watchFuture(failingProvider);
    return [slow, failing] { return slow.get() + failing.get(); };
});
// Returns a number instead of a function, so there is no work to wait for and the value can be
// read straight away.
const FutureProvider<int> immediateProvider("test:immediateProvider", [](ProviderRef &) -> FutureWork<int> { return 5; });

// Needs a pointer that holds an exception, because rethrowing an empty one is undefined; the
// caller asserts hasError() first. An error of another type becomes a question mark, which matches
// none of the expected messages.
QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OrvelError &caught) {
        return caught.message();
    } catch (...) {
        return u"?"_s;
    }
}

TEST_F(ProviderContainerTest, FutureWorkRunsOffTheThreadAndIsDeliveredOnIt)
{
    ProviderContainer container;
    QList<QThread *> deliveredOn;
    QList<bool> loadingStates;
    QList<int> values;
    const ProviderSubscription watching = container.listen(sumProvider, [&](const AsyncValue<int> &value) {
        deliveredOn << QThread::currentThread();
        loadingStates << value.isLoading();
        // Loading states reach this callback as well, and only a state with a value may be
        // unpacked.
        if (value.hasValue())
            values << value.value();
    });
    // The result is delivered on this thread, which hasn't processed events since the listener was
    // added, so the state is still loading however quickly the work ends.
    EXPECT_TRUE(container.read(sumProvider).isLoading());
    ASSERT_TRUE(waitUntil([&] { return !values.isEmpty(); }));
    EXPECT_EQ(container.read(sumProvider).value(), 42);
    EXPECT_NE(workThread.load(), QThread::currentThread());
    EXPECT_FALSE(deliveredOn.isEmpty());
    for (QThread *thread : deliveredOn)
        EXPECT_EQ(thread, QThread::currentThread());
    EXPECT_FALSE(loadingStates.last());

    EXPECT_EQ(container.read(immediateProvider).value(), 5) << "a value given at once is there at once";

    // The awaited provider reloads: the awaiting one rebuilds once, after it, and its
    // watcher hears the new value.
    journal.clear();
    container.invalidate(slowNumberProvider);
    ASSERT_TRUE(waitUntil([&] { return values.size() == 2; }));
    EXPECT_EQ(journal, (QStringList{u"slow"_s, u"sum"_s}));
    // Both runs give 42, so the second entry shows that the listener is told of a reload even when
    // the number is the same.
    EXPECT_EQ(values, (QList<int>{42, 42}));
}

TEST_F(ProviderContainerTest, FutureErrorsBecomeTheErrorState)
{
    ProviderContainer container;
    struct Case {
        const FutureProvider<int> *provider;
        QString message;
    };
    const Case cases[] = {
        {&failingProvider, u"Kayıt okunamadı."_s},
        {&failingAtOnceProvider, u"OrvelProviderScope must provide an AppDatabase."_s},
        {&sumOfFailingProvider, u"Kayıt okunamadı."_s}, // the awaited provider's error
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.provider->name());
        const AsyncValue<int> value = loaded(container, *c.provider);
        ASSERT_TRUE(value.hasError());
        EXPECT_FALSE(value.hasValue());
        EXPECT_EQ(messageOf(value.error()), c.message);
        // Asking for the value throws the stored error with its type kept, not a general one.
        EXPECT_THROW(value.value(), StateError);
    }
}

// Follows one number through the test: 41 is patched to 50, so the sum becomes 51; a patch that
// gives nothing brings back 41 and 42; and a patch during loading is never applied.
TEST_F(ProviderContainerTest, APatchReplacesASettledFutureAndRebuildsItsWatchersWithoutItsBody)
{
    ProviderContainer container;
    QList<int> sums;
    const ProviderSubscription watching = container.listen(sumProvider, [&](const AsyncValue<int> &value) {
        if (value.hasValue())
            sums << value.value();
    });
    ASSERT_TRUE(waitUntil([&] { return sums == QList<int>{42}; }));

    journal.clear();
    container.ref().patch(slowNumberProvider, [](const int &number) { return std::optional<int>(number + 9); });
    // Read without waiting for a turn. The sum, in contrast, is awaited below because its work has
    // to run again.
    EXPECT_EQ(container.read(slowNumberProvider).value(), 50) << "the patched value is there at once";
    ASSERT_TRUE(waitUntil([&] { return sums.size() == 2; }));
    EXPECT_EQ(sums.last(), 51) << "the watcher that awaited the old value rebuilt over the new one";
    EXPECT_EQ(journal, QStringList{u"sum"_s}) << "the patched provider's body did not run";

    // No patched value, or no settled value to patch: the value is invalidated instead.
    journal.clear();
    // An empty result turns the patch into an invalidation, so this time both bodies run.
    container.ref().patch(slowNumberProvider, [](const int &) { return std::optional<int>(); });
    ASSERT_TRUE(waitUntil([&] { return sums.size() == 3; }));
    EXPECT_EQ(sums.last(), 42);
    EXPECT_EQ(journal, (QStringList{u"slow"_s, u"sum"_s}));

    container.invalidate(slowNumberProvider);
    // Makes sure the next patch meets a value that isn't settled. Its function must not be called,
    // as there is no number to hand it.
    EXPECT_TRUE(container.read(slowNumberProvider).isLoading());
    bool patchedWhileLoading = false;
    container.ref().patch(slowNumberProvider, [&](const int &number) {
        patchedWhileLoading = true;
        return std::optional<int>(number);
    });
    ASSERT_TRUE(waitUntil([&] { return sums.size() == 4; }));
    EXPECT_FALSE(patchedWhileLoading);
    EXPECT_EQ(sums.last(), 42);

    container.ref().patch(immediateProvider, [](const int &) { return std::optional<int>(1); });
    // Had the patch been kept for later, this first read would give 1.
    EXPECT_EQ(container.read(immediateProvider).value(), 5) << "a value nobody built has nothing to patch";
}

// A value and a watcher of it patched as one change (a list and a view made from it): the
// watcher takes its own patch instead of running its body; one that cannot be patched is
// built again, and a value that cannot be patched takes its watcher with it.
TEST_F(ProviderContainerTest, APatchOfAValueAndItsWatcherRunsNeitherBody)
{
    ProviderContainer container;
    QList<int> sums;
    const ProviderSubscription watching = container.listen(sumProvider, [&](const AsyncValue<int> &value) {
        if (value.hasValue())
            sums << value.value();
    });
    ASSERT_TRUE(waitUntil([&] { return sums == QList<int>{42}; }));
    // Makes a patch function that adds a fixed step, while the next one declines to patch.
    const auto add = [](int step) { return [step](const int &number) { return std::optional<int>(number + step); }; };
    const auto none = [](const int &) { return std::optional<int>(); };

    journal.clear();
    // Gives 41 + 9 = 50 and 42 + 9 = 51, so the pair still satisfies sum = number + 1. The caller
    // has to keep the two in step, because neither body runs to correct them.
    container.ref().patch(slowNumberProvider, add(9), sumProvider, add(9));
    EXPECT_EQ(container.read(slowNumberProvider).value(), 50);
    EXPECT_EQ(container.read(sumProvider).value(), 51) << "the watcher's patched value is there at once";
    ASSERT_TRUE(waitUntil([&] { return sums.size() == 2; }));
    EXPECT_EQ(sums.last(), 51);
    EXPECT_EQ(journal, QStringList{}) << "neither body ran";

    container.ref().patch(slowNumberProvider, add(1), sumProvider, none);
    ASSERT_TRUE(waitUntil([&] { return sums.size() == 3; }));
    // The number goes from 50 to 51 and the sum's body computes 51 + 1 = 52; only that body
    // appears in the journal.
    EXPECT_EQ(sums.last(), 52) << "the watcher rebuilt over the patched value";
    EXPECT_EQ(journal, QStringList{u"sum"_s});

    journal.clear();
    bool watcherPatched = false;
    // With the first patch declined, the sum would be patched over a number about to be reloaded,
    // so its function isn't called and both are built again as 41 and 42.
    container.ref().patch(slowNumberProvider, none, sumProvider, [&](const int &sum) {
        watcherPatched = true;
        return std::optional<int>(sum);
    });
    ASSERT_TRUE(waitUntil([&] { return sums.size() == 4; }));
    EXPECT_FALSE(watcherPatched);
    EXPECT_EQ(sums.last(), 42);
    EXPECT_EQ(journal, (QStringList{u"slow"_s, u"sum"_s}));
}

// The other kinds.
const StateProvider<qint64> revisionProvider("test:revisionProvider", [](ProviderRef &) { return qint64(0); });
const Provider<QString> revisionTextProvider("test:revisionTextProvider", [](ProviderRef &ref) {
    journal << u"revision text"_s;
    return QString::number(ref.watch(revisionProvider));
});

class SwitchController : public StateController<bool> {
public:
    SwitchController() : StateController(false) { ++alive; }
    ~SwitchController() override { --alive; }
    void turn(bool on) { setState(on); }
    void dispose() override
    {
        ++disposed;
        StateController::dispose();
    }
    static inline int alive = 0;
    // Never reset, so a test compares it with a count taken beforehand rather than with a fixed
    // number.
    static inline int disposed = 0;
};
const ControllerProvider<SwitchController> switchProvider("test:switchProvider",
                                                         [](ProviderRef &) { return std::make_shared<SwitchController>(); });
const Provider<QString> switchTextProvider("test:switchTextProvider", [](ProviderRef &ref) {
    return ref.watch(switchProvider) ? u"on"_s : u"off"_s;
});

class Phase : public ChangeNotifier {
public:
    void advance()
    {
        // The step changes before the listeners are told, so one that reads it during the
        // notification sees the new value.
        ++step;
        notifyListeners();
    }
    int step = 0;
};
const NotifierProvider<Phase> phaseProvider("test:phaseProvider", [](ProviderRef &) { return std::make_shared<Phase>(); });
// The watched pointer stays the same when the phase advances, so this is rebuilt because of the
// notification and not because of a new object.
const Provider<int> phaseStepProvider("test:phaseStepProvider", [](ProviderRef &ref) { return ref.watch(phaseProvider)->step; });

std::atomic<bool> tickerRunning = false;
const StreamProvider<int> tickerProvider("test:tickerProvider", [](ProviderRef &ref, StreamSink<int> sink) {
    tickerRunning = true;
    // Held by a shared pointer because a std::thread can't be copied, while the disposal callback
    // needs to share it with the body.
    auto thread = std::make_shared<std::thread>([sink] {
        for (int tick = 1; tick <= 3; ++tick)
            sink.add(tick);
    });
    ref.onDispose([thread] {
        // Joining first means the source has stopped when the flag drops; destroying a thread that
        // was never joined would also end the program.
        thread->join();
        tickerRunning = false;
    });
});

TEST_F(ProviderContainerTest, StateControllerNotifierAndStreamKindsRebuildTheirWatchers)
{
    ProviderContainer container;
    EXPECT_EQ(container.read(revisionTextProvider), u"0"_s);
    container.setState(revisionProvider, qint64(0));
    // The one entry is the first build of the text; a second would mean that setting 0 over 0 had
    // rebuilt it.
    EXPECT_EQ(journal.size(), 1) << "the same state changes nothing";
    container.ref().bump(revisionProvider);
    EXPECT_EQ(container.read(revisionTextProvider), u"1"_s);

    EXPECT_EQ(container.read(switchTextProvider), u"off"_s);
    container.controller(switchProvider)->turn(true);
    // No turn passes between the change and this read, so the read itself has to bring the text up
    // to date.
    EXPECT_EQ(container.read(switchTextProvider), u"on"_s);
    const int disposedBefore = SwitchController::disposed;
    container.invalidate(switchProvider);
    EXPECT_EQ(SwitchController::disposed, disposedBefore + 1) << "the container disposes the controller it discards";
    EXPECT_EQ(container.read(switchTextProvider), u"off"_s) << "a new controller starts over";

    EXPECT_EQ(container.read(phaseStepProvider), 0);
    container.controller(phaseProvider)->advance();
    EXPECT_EQ(container.read(phaseStepProvider), 1);

    QList<int> ticks;
    {
        const ProviderSubscription watching = container.listen(tickerProvider, [&](const AsyncValue<int> &value) {
            if (value.hasValue())
                ticks << value.value();
        });
        ASSERT_TRUE(waitUntil([&] { return !ticks.isEmpty() && ticks.last() == 3; }));
        container.invalidate(tickerProvider);
        // Disposal happens inside the invalidation. The check comes before any further turn, since
        // the provider is still watched and its body would otherwise start a new thread and raise
        // the flag again.
        EXPECT_FALSE(tickerRunning) << "the source stops with its value";
    }
    // A watcher sees the latest value at each turn of the container, so values may be
    // skipped, but never reordered.
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    // Sorted and without equal neighbours means strictly rising: 1, 3 passes, while 1, 1, 3 would
    // show one tick delivered twice.
    EXPECT_EQ(std::adjacent_find(ticks.begin(), ticks.end()), ticks.end());
}

TEST_F(ProviderContainerTest, NothingOutlivesTheContainer)
{
    QList<int> heard;
    // Optional, so that the subscription can outlive the container and be closed later, at a
    // chosen point.
    std::optional<ProviderSubscription> watching;
    // Starts out empty and is assigned inside the block, which lets a reference to the container
    // survive it.
    ProviderRef kept({}, {});
    {
        ProviderContainer container;
        kept = container.ref();
        for (qint64 offset = 0; offset < 5; ++offset)
            container.read(pageProvider(PageQuery{offset, 50}));
        container.invalidate(pageProvider(PageQuery{0, 50}));
        container.read(pageProvider(PageQuery{0, 50}));
        watching.emplace(container.listen(sharedProvider, [&](const CountedPtr &value) { heard << value->number; }));
        container.controller(switchProvider);
        // Five pages, one page rebuilt after its invalidation and the shared value make seven. The
        // discarded page is already gone, which leaves six alive.
        EXPECT_EQ(Counted::built, 7);
        EXPECT_EQ(Counted::alive, 6);
        EXPECT_EQ(SwitchController::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(SwitchController::alive, 0);
    watching.reset(); // closing after the container ended touches nothing
    // After the container has ended, invalidating and bumping do nothing, but a read has no value
    // to return and must throw.
    kept.invalidate(baseProvider);
    kept.bump(revisionProvider);
    EXPECT_THROW(kept.read(baseProvider), StateError);
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(ProviderContainerTest, AListIsRecordedInOrderAndReachesOnlyValuesThatExist)
{
    ProviderContainer container;
    QList<InvalidationRecord> records;
    container.setInvalidationRecorder([&](const InvalidationRecord &record) { records << record; });
    container.read(middleProvider);
    container.read(pageProvider(PageQuery{0, 50}));
    journal.clear();

    const ProviderRef ref = container.ref();
    // The top was never read, yet it is recorded like the others. The record describes what was
    // asked, not what was discarded.
    ref.invalidate(middleProvider, pageProvider(PageQuery{0, 50}), topProvider);
    ref.bump(revisionProvider);
    EXPECT_EQ(records, (QList<InvalidationRecord>{
                           {InvalidationAction::invalidate, u"test:middleProvider"_s},
                           {InvalidationAction::invalidate, u"test:pageProvider"_s, ProviderKey::of(PageQuery{0, 50})},
                           {InvalidationAction::invalidate, u"test:topProvider"_s},
                           {InvalidationAction::bump, u"test:revisionProvider"_s},
                       }));
    EXPECT_TRUE(journal.isEmpty()) << "nothing is built by an invalidation, not even a value nobody had";
    container.read(middleProvider);
    container.read(pageProvider(PageQuery{0, 50}));
    // The base isn't built again because nobody invalidated it, and the top is missing because it
    // was never read.
    EXPECT_EQ(journal, (QStringList{u"middle"_s, u"page 0/50"_s}));
    EXPECT_EQ(container.read(revisionProvider), 1) << "a counter nobody read yet is built, then raised";
}

TEST_F(ProviderContainerTest, WatchingIsRefusedOutsideABodyAndInACircle)
{
    ProviderContainer container;
    ProviderRef outside = container.ref();
    // Watching records a dependency of the provider being built, and a reference taken from the
    // container has no such provider. The same holds for a disposal callback.
    EXPECT_THROW(outside.watch(baseProvider), StateError);
    EXPECT_THROW(outside.onDispose([] {}), StateError);

    // Each of the two providers needs the other, so the first reaches the second through a pointer
    // that is filled in once both exist. It must be set before the read below.
    static const Provider<int> *other = nullptr;
    static const Provider<int> circle("test:circle", [](ProviderRef &ref) { return ref.watch(*other); });
    static const Provider<int> back("test:back", [](ProviderRef &ref) { return ref.watch(circle); });
    other = &back;
    // The read enters circle, then back, which asks for circle while it is still being built. That
    // must end in an error instead of endless recursion.
    EXPECT_THROW(container.read(circle), StateError);

    bool threw = false;
    std::thread([&] {
        // Caught inside the thread, because an exception that leaves a thread's function ends the
        // program. The plain bool is enough, as join() finishes the write before the test reads
        // it.
        try {
            container.read(baseProvider);
        } catch (const StateError &) {
            threw = true;
        }
    }).join();
    EXPECT_TRUE(threw) << "a container is used on its own thread";
}

} // namespace
} // namespace orvel
