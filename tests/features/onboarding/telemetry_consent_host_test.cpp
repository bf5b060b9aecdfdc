/*
 * Checks when the host asks for telemetry consent and what is counted once it is granted.
 * ConsentHostWindow keeps the database and the keyring outside the container, so a stop followed
 * by a start plays a second run of the program over the same data. The clock moves only when a
 * test adds to it, and lifecycle changes and frame batches are handed over by hand. Results are
 * read from the counters row in the database and compared with kStarted plus what the steps should
 * add. A stored consent has to be in the keyring before the start.
 */
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/provider_test_support.h"
#include "providers/telemetry/telemetry_providers.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "core/platform/in_memory_secure_storage.h"
#include "data/app_settings_rows.h"
#include "features/shared/onboarding/telemetry_consent_dialog.h"
#include "features/onboarding/telemetry_consent_host.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using Counts = std::map<QString, qint64>;

// Frames as a test hands them over.
class ManualFrameTimingSource final : public FrameTimingSource {
public:
    // Opens the base class's report() to the tests, which decide when a batch arrives and how long
    // its frames took.
    void deliver(const FrameDurations &batch) { report(batch); }
};

const QString kConsentKey = u"orvel.telemetry.consent.v2"_s;

// A window of the program with the host around a placeholder page, over a real database, an
// in-memory keyring, a lifecycle and frames told by hand and a clock moved by hand.
struct ConsentHostWindow {
    ~ConsentHostWindow() { stop(); }

    void start()
    {
        // The bindings hold pointers to the keyring and the lifecycle, and the clock lambda
        // captures this. Those members must therefore outlive the container, and the struct must
        // stay where it is while the container runs.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{
            appDatabaseBinding(files.database()), secureStorageProvider.bind(&keyring),
            focusTimerEnvironmentProvider.bind(FocusTimerEnvironment{.lifecycle = &lifecycle,
                                                                     .tickers = {},
                                                                     .diagnostics = nullptr,
                                                                     .clock = systemClock,
                                                                     .monotonic = [this] { return now; }})});
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        host = new TelemetryConsentHost(*container, new QLabel(u"Bugün"_s), &frames);
        // Adding the host to the window's layout makes the window its parent, so resetting the
        // window deletes the host as well.
        column->addWidget(host);
        window->show();
    }
    // Also the host's end: what it still holds is recorded.
    void stop()
    {
        // The window goes first, because the host inside it records its last counts as it ends and
        // needs the container for that. The database and the keyring stay for another start.
        window.reset();
        host = nullptr;
        container.reset();
    }
    void startSettled()
    {
        start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The consent arrives asynchronously and the state is loading until then. The settle after
        // it lets the consequences run, such as the dialog or the first counters.
        EXPECT_TRUE(testing::waitUntil([&] { return state() != TelemetryConsentState::loading; }));
        testing::settle();
    }

    TelemetryConsentState state() const { return container->read(telemetryControllerProvider); }
    // Only visible dialogs are returned, since findChildren also finds a closed one that is still
    // a child of the window.
    QList<TelemetryConsentDialog *> dialogs() const
    {
        QList<TelemetryConsentDialog *> open;
        for (TelemetryConsentDialog *dialog : window->findChildren<TelemetryConsentDialog *>())
            if (dialog->isVisible())
                open << dialog;
        return open;
    }
    void choose(const char *button)
    {
        const auto open = dialogs();
        // A failed ASSERT_EQ returns from this helper only and not from the calling test. It keeps
        // front() from being called on an empty list.
        ASSERT_EQ(open.size(), 1);
        QTest::mouseClick(open.front()->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        keyringAnswered();
    }
    // Until the keyring has answered what the controller asked of it, then a few more turns.
    void keyringAnswered()
    {
        EXPECT_TRUE(testing::waitUntil(
            [&] { return !container->controller(telemetryControllerProvider)->isWaitingForKeyring(); }));
        testing::settle();
    }
    void change(std::chrono::microseconds after, AppLifecycleState state)
    {
        // The clock moves before the state is told, so the elapsed time belongs to the state being
        // left: 10.4 s and then inactive means 10.4 s spent in front.
        now += after;
        lifecycle.setState(state);
    }
    void frameBatch(std::chrono::microseconds after, const FrameDurations &batch)
    {
        now += after;
        frames.deliver(batch);
    }

    // The counters of every kept day added up (a test never spans more than one).
    Counts counts()
    {
        Counts total;
        // A row that was never written reads as an empty map, which is what a denied or refused
        // consent is compared with.
        const std::optional<QString> row = testing::storedAppSetting(files, u"telemetry_daily_counters_v1"_s);
        if (!row)
            return total;
        // The row is an object of days, each an object from event name to number. A missing key in
        // the total starts at 0, so the same event on several days is summed.
        const QJsonObject days = QJsonDocument::fromJson(row->toUtf8()).object();
        for (const QJsonValue day : days) {
            const QJsonObject events = day.toObject();
            for (auto event = events.begin(); event != events.end(); ++event)
                total[event.key()] += event.value().toInteger();
        }
        return total;
    }

    testing::PlannerTestDatabase files;
    InMemorySecureStorage keyring;
    ManualAppLifecycleSource lifecycle;
    ManualFrameTimingSource frames;
    // In microseconds, so the clock starts at 1000 s. The container reads it through the monotonic
    // lambda.
    std::chrono::microseconds now{1'000'000'000};
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    TelemetryConsentHost *host = nullptr;
};

// Counted so far under a stored consent: the open of the start-up and the cold open.
const Counts kStarted{{u"app_open"_s, 1}, {u"app_open_cold"_s, 1}};

// Works on its own copy, so the caller's map keeps its values, and an event not yet present starts
// at 0. Comparing maps tells a zero entry from a missing one, so tests name only events that are
// really added.
Counts plus(Counts counts, const Counts &more)
{
    for (const auto &[event, count] : more)
        counts[event] += count;
    return counts;
}

TEST(TelemetryConsentHost, AStoredConsentAsksNothingAndCountsTheOpens)
{
    ConsentHostWindow app;
    app.keyring.write(kConsentKey, u"granted"_s);
    app.startSettled();
    EXPECT_EQ(app.state(), TelemetryConsentState::granted);
    EXPECT_TRUE(app.dialogs().isEmpty());
    EXPECT_EQ(app.counts(), kStarted);
    EXPECT_EQ(app.host->findChild<QLabel *>()->text(), u"Bugün"_s);

    // The second run uses the same database and keyring. The consent is replaced between the two
    // runs, so the new container finds the denial when it starts.
    app.stop();
    app.keyring.write(kConsentKey, u"denied"_s);
    app.startSettled();
    EXPECT_TRUE(app.dialogs().isEmpty());
}

TEST(TelemetryConsentHost, AsksOnceAfterTheFirstFrameAndKeepsTheChoice)
{
    struct Case {
        const char *name;
        const char *button;
        TelemetryConsentState state;
        Counts counts;
    };
    // A grant given in the dialog counts an open and the tasks screen but no cold open, unlike
    // kStarted. A denial leaves no counters at all.
    const Case cases[] = {
        {"İzin ver", "telemetry-consent-grant", TelemetryConsentState::granted,
         {{u"app_open"_s, 1}, {u"screen_tasks"_s, 1}}},
        {"İzin verme", "telemetry-consent-deny", TelemetryConsentState::denied, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsentHostWindow app;
        // Not startSettled(), which would already have run the events that bring up the dialog.
        app.start();
        EXPECT_TRUE(app.dialogs().isEmpty()); // not while the first frame is built
        ASSERT_TRUE(testing::waitUntil([&] { return !app.dialogs().isEmpty(); }));
        testing::settle();
        EXPECT_EQ(app.dialogs().size(), 1);
        app.choose(c.button);
        EXPECT_EQ(app.state(), c.state);
        EXPECT_EQ(app.counts(), c.counts);
        EXPECT_EQ(app.keyring.read(kConsentKey), c.state == TelemetryConsentState::granted ? u"granted"_s : u"denied"_s);
        testing::settle();
        EXPECT_TRUE(app.dialogs().isEmpty());
        // Undecided again later (a grant from the settings that the keyring refused): still asked only once.
        app.keyring.setAnswering(true, false);
        app.container->controller(telemetryControllerProvider)->setConsent(true);
        app.keyringAnswered();
        // Reached in both cases: a grant that cannot be stored ends in undecided, whether the
        // earlier choice was granted or denied.
        ASSERT_EQ(app.state(), TelemetryConsentState::undecided);
        testing::settle();
        EXPECT_TRUE(app.dialogs().isEmpty());
        app.keyring.setAnswering(true, true);

        app.stop();
        app.startSettled();
        EXPECT_TRUE(app.dialogs().isEmpty()); // nor at the next start
    }
}

TEST(TelemetryConsentHost, AGrantTheKeyringDoesNotTakeIsToldAndNotAskedAgain)
{
    ConsentHostWindow app;
    // With these arguments the keyring refuses to store the grant, so the click on the button ends
    // in undecided and a message.
    app.keyring.setAnswering(true, false);
    app.startSettled();
    app.choose("telemetry-consent-grant");
    EXPECT_EQ(app.state(), TelemetryConsentState::undecided);
    EXPECT_EQ(SnackBarOverlay::of(app.window.get()).currentMessage(),
              u"İzin kaydedilemedi: bu cihazın güvenli anahtar deposu yanıt vermiyor."_s);
    testing::settle();
    EXPECT_TRUE(app.dialogs().isEmpty());
    // A refused grant leaves nothing in the settings, neither counters nor the row that names
    // their owner.
    EXPECT_EQ(app.counts(), Counts{});
    EXPECT_EQ(testing::storedAppSetting(app.files, u"telemetry_counters_owner_v2"_s), std::nullopt);
}

TEST(TelemetryConsentHost, CountsReturnsToTheFrontAndTheSecondsInFront)
{
    struct Step {
        std::chrono::microseconds after;
        AppLifecycleState state;
        // What this step alone adds to the counters, not the running total.
        Counts added;
    };
    using enum AppLifecycleState;
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // A span in front ends with the first state that leaves the front and is cut to whole seconds:
    // 10.4 s adds 10, 4.999 s adds 4 and 999 ms adds nothing. Time away adds none, so going from
    // inactive to hidden and the 60 s after it leave session_seconds alone.
    const Case cases[] = {
        {"losing focus after 10.4 s, back 2.5 s later: only an open",
         {{10'400ms, inactive, {{u"session_seconds"_s, 10}}},
          {2'500ms, resumed, {{u"app_open"_s, 1}}},
          {1'200ms, inactive, {{u"session_seconds"_s, 1}}}}},
        {"once hidden, every later return is also a resume",
         {{500ms, resumed, {{u"app_open"_s, 1}}},
          {3s, inactive, {{u"session_seconds"_s, 3}}},
          {1s, hidden, {}},
          {60s, resumed, {{u"app_open"_s, 1}, {u"app_resume"_s, 1}}},
          {2s, inactive, {{u"session_seconds"_s, 2}}},
          {1s, resumed, {{u"app_open"_s, 1}, {u"app_resume"_s, 1}}}}},
        {"paused backgrounds too and counts the time before it",
         {{4'999ms, paused, {{u"session_seconds"_s, 4}}},
          {10s, resumed, {{u"app_open"_s, 1}, {u"app_resume"_s, 1}}}}},
        {"detached counts the time in front",
         {{7s, detached, {{u"session_seconds"_s, 7}}}}},
        {"less than a second counts no seconds", {{999ms, inactive, {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsentHostWindow app;
        app.keyring.write(kConsentKey, u"granted"_s);
        app.startSettled();
        Counts expected = kStarted;
        for (const Step &step : c.steps) {
            app.change(step.after, step.state);
            expected = plus(expected, step.added);
            // Compared after each step and not just at the end, so a count that arrives one step
            // late fails too.
            EXPECT_EQ(app.counts(), expected);
        }
    }
}

TEST(TelemetryConsentHost, TheHostsEndCountsTheSecondsInFrontAndTheFrames)
{
    ConsentHostWindow app;
    app.keyring.write(kConsentKey, u"granted"_s);
    app.startSettled();
    app.frameBatch(1s, {16ms, 40ms});
    // The clock is moved without a lifecycle change, so it is the host's end that closes the span:
    // 1 s with the batch and 4 s here make 5 seconds.
    app.now += 4s;
    app.stop();
    // The counters can still be read after the stop because they come from the database. Of the
    // two frames only the 40 ms one reaches the 32 ms limit for slow.
    EXPECT_EQ(app.counts(),
              plus(kStarted, {{u"session_seconds"_s, 5}, {u"frame_count"_s, 2}, {u"slow_frame_count"_s, 1}}));
    // Both sources outlive the host, so an observer left registered would point to a destroyed
    // object.
    EXPECT_EQ(app.lifecycle.observerCount(), 0u);
    EXPECT_EQ(app.frames.observerCount(), 0u);
}

TEST(TelemetryConsentHost, SortsFramesIntoSlowAndVerySlow)
{
    struct Case {
        std::chrono::microseconds duration;
        Counts frames;
    };
    // Both limits are inclusive: 32,000 us is already slow and 100,000 us very slow. A very slow
    // frame is counted as slow too, so the three counters overlap.
    const Case cases[] = {
        {31'999us, {{u"frame_count"_s, 1}}},
        {32'000us, {{u"frame_count"_s, 1}, {u"slow_frame_count"_s, 1}}},
        {99'999us, {{u"frame_count"_s, 1}, {u"slow_frame_count"_s, 1}}},
        {100'000us, {{u"frame_count"_s, 1}, {u"slow_frame_count"_s, 1}, {u"very_slow_frame_count"_s, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.duration.count());
        ConsentHostWindow app;
        app.keyring.write(kConsentKey, u"granted"_s);
        app.startSettled();
        app.frameBatch(0s, {c.duration});
        // Leaving the front writes the frames without waiting for a minute. No time has passed, so
        // no session_seconds join them.
        app.change(0s, AppLifecycleState::inactive);
        EXPECT_EQ(app.counts(), plus(kStarted, c.frames));
    }
}

TEST(TelemetryConsentHost, FlushesTheFramesOnceAMinuteHasPassedAndOnlyWhenThereAreAny)
{
    ConsentHostWindow app;
    app.keyring.write(kConsentKey, u"granted"_s);
    app.startSettled();
    app.change(30s, AppLifecycleState::inactive); // no frames yet: nothing, and the minute still runs from the start
    app.change(0s, AppLifecycleState::resumed);
    // The 30 s in front and the return. There is no app_resume, since the window was inactive but
    // never hidden.
    const Counts before = plus(kStarted, {{u"session_seconds"_s, 30}, {u"app_open"_s, 1}});
    ASSERT_EQ(app.counts(), before);

    app.frameBatch(29s, {20ms, 50ms});
    EXPECT_EQ(app.counts(), before); // 59 s after the start
    // The batch that completes the 60 s is part of the flush. Of 20, 50 and 120 ms, two reach 32
    // ms and one reaches 100 ms. Only frames are written: the seconds since the return are not
    // counted while the window stays in front.
    app.frameBatch(1s, {120ms});
    const Counts firstMinute =
        plus(before, {{u"frame_count"_s, 3}, {u"slow_frame_count"_s, 2}, {u"very_slow_frame_count"_s, 1}});
    EXPECT_EQ(app.counts(), firstMinute);

    app.frameBatch(59s, {10ms});
    EXPECT_EQ(app.counts(), firstMinute); // the minute now runs from that flush
    // The frame held back at 59 s is written together with this one, which gives 2.
    app.frameBatch(1s, {10ms});
    EXPECT_EQ(app.counts(), plus(firstMinute, {{u"frame_count"_s, 2}}));
}

TEST(TelemetryConsentHost, FramesBeforeAGrantAreNotCounted)
{
    struct Case {
        const char *name;
        std::optional<QString> stored;
    };
    const Case cases[] = {{"undecided", std::nullopt}, {"denied", u"denied"_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsentHostWindow app;
        if (c.stored)
            app.keyring.write(kConsentKey, *c.stored);
        app.startSettled();
        // These frames are dropped and not kept for a later grant: if they were kept, the total at
        // the end would be 4 frames, two of them slow.
        app.frameBatch(1s, {16ms, 40ms, 150ms});
        // A stored denial opens no dialog, so the grant goes through the controller, which serves
        // both cases.
        app.container->controller(telemetryControllerProvider)->setConsent(true);
        app.keyringAnswered();
        ASSERT_EQ(app.state(), TelemetryConsentState::granted);
        app.frameBatch(1s, {16ms});
        app.change(0s, AppLifecycleState::inactive);
        const Counts counts = app.counts();
        // Only the frame counters matter here, whatever else the grant counted. at() throws for a
        // missing event, so count() is asked first and a missing one reads as 0.
        EXPECT_EQ(counts.count(u"frame_count"_s) ? counts.at(u"frame_count"_s) : 0, 1);
        EXPECT_EQ(counts.count(u"slow_frame_count"_s), 0u);
    }
}

} // namespace
} // namespace orvel
