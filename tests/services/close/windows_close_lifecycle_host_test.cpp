/*
 * Checks the handshake between a window that asks to close and the host that answers closeReady or
 * cancelClose. A request leads to the optional check and the editor flush, then to up to three
 * checkpoint attempts, and ends in one answer sent back over the channel. CloseHandshake plays the
 * parts around the host and notes what reaches them and when. Delays pass only when a test
 * advances or runs out its timers, so limits of seconds cost no real time and the instants can be
 * compared exactly. A test sets the script and flush answers before it makes its request.
 */
#include "services/close/windows_close_lifecycle_host.h"

#include "core/errors/errors.h"
#include "core/utils/worker_pool.h"
#include "core/platform/window_lifecycle_channel.h"
#include "services/close/manual_delay.h"
#include "process_events_until.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <condition_variable>
#include <deque>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

namespace lifecycle = window_lifecycle;
using std::chrono::milliseconds;

// How a scripted attempt ends: with a null error, with an error given to its callback, with an
// exception out of the call itself, or not before the gate opens.
enum class Attempt { succeeds, fails, throws, hangs };

// Holds hung checkpoint attempts until the test lets them go.
struct Gate {
    // The predicate covers a release that came before the wait as well as spurious wake-ups. The
    // gate never shuts again, so a wait after the release returns at once.
    void wait()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// The program's host with a fake window on the channel's other end, editors that answer as the
// test says, a scripted checkpoint, a real diagnostics log and time moved by hand.
class CloseHandshake {
public:
    // The host's limit for one checkpoint attempt, measured in hand-moved time.
    static constexpr milliseconds kLimit = 1000ms;

    CloseHandshake()
    {
        EXPECT_TRUE(logs.isValid());
        // The window's end of the channel: it records each method the host sends, with the
        // hand-moved time of its arrival.
        channel.native->setMethodCallHandler([this](const MethodCall &call) {
            answers << call.method;
            answeredAt.push_back(timers.now());
        });
    }
    // The hung attempts' threads answer into this object: they finish first.
    ~CloseHandshake() { releaseHungAttempts(); }

    // Lets the hung attempts return and waits until their answers have arrived.
    void releaseHungAttempts()
    {
        gate->release();
        // The hung attempts wait on real threads, which moving the manual time cannot finish.
        // Without any hung attempt both counts are 0 and the condition holds from the start.
        EXPECT_TRUE(testing::processEventsUntil([this] { return lateAnswers == hungAttempts; }));
    }

    // The callbacks read the script and the flush settings when the host calls them, not when it
    // is made, so a test may change these between two requests.
    void startHost(CloseCheck closeCheck = {})
    {
        host = std::make_unique<WindowsCloseLifecycleHost>(
            channel.program,
            WindowsCloseLifecycleHostOptions{
                .closeCheck = std::move(closeCheck),
                .editorFlushes = {[this](std::function<void(bool)> done) { flush(std::move(done)); }},
                .checkpoint = [this](std::function<void(std::exception_ptr)> done) { attempt(std::move(done)); },
                .diagnostics = &diagnostics,
                .delay = timers.delay(),
                .checkpointTimeLimit = kLimit,
            });
    }
    void requestClose() { channel.native->invokeMethod(lifecycle::requestClose()); }
    // The count is the total since the start, not the number of new answers. The result is false
    // when no delay is left and the answers are still too few.
    bool runUntilAnswered(qsizetype count)
    {
        return timers.runUntil([&] { return answers.size() >= count; });
    }
    // Lets every pending delay pass.
    void runOut()
    {
        // The condition never holds, so the run ends only when no delay is pending, including
        // those that fired actions have added on the way.
        timers.runUntil([] { return false; });
    }

    // The log's entries as tag and error line.
    std::vector<std::pair<QString, QString>> logged() const
    {
        QFile file(diagnostics.logFile());
        // A log that was never written reads as no entries, which is what the tests without
        // failures expect.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        static const QRegularExpression header(u"^\\[[^\\]]+\\] (\\S+)$"_s);
        std::vector<std::pair<QString, QString>> entries;
        // An entry's error stands on the line after its header, so the loop stops one line early
        // to keep lines[i + 1] in range.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (const auto match = header.match(lines[i]); match.hasMatch())
                entries.emplace_back(match.captured(1), lines[i + 1]);
        }
        return entries;
    }
    QStringList loggedTags() const
    {
        QStringList tags;
        for (const auto &[tag, error] : logged())
            tags << tag;
        return tags;
    }

    QTemporaryDir logs;
    // Members are destroyed in reverse order, so the host below goes before the diagnostics, the
    // timers and the channel it was given.
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    testing::ManualDelay timers;
    MethodChannel::Ends channel = MethodChannel::connect(lifecycle::channelName());
    std::unique_ptr<WindowsCloseLifecycleHost> host;

    QStringList answers;
    std::vector<milliseconds> answeredAt;
    int flushes = 0;
    std::optional<bool> flushAnswer = true; // none: the flush waits in heldFlush
    bool flushThrows = false;
    // Room for one callback only: a second unanswered flush would replace the first.
    std::function<void(bool)> heldFlush;
    std::deque<Attempt> script; // empty: the attempt succeeds
    std::vector<milliseconds> attemptsAt;
    int hungAttempts = 0;
    int lateAnswers = 0;

private:
    void flush(std::function<void(bool)> done)
    {
        ++flushes;
        // Thrown before the callback is used, so the host learns of this failure from the call
        // itself and gets no answer. The flush is counted all the same.
        if (flushThrows)
            throw StateError(u"Editör kapatıldı."_s);
        if (flushAnswer)
            done(*flushAnswer);
        else
            heldFlush = std::move(done);
    }
    void attempt(std::function<void(std::exception_ptr)> done)
    {
        attemptsAt.push_back(timers.now());
        // Each attempt takes one step off the front of the script. Once the script is used up
        // attempts succeed, which lets a later request in the same test end in closeReady.
        const Attempt next = script.empty() ? Attempt::succeeds : script.front();
        if (!script.empty())
            script.pop_front();
        switch (next) {
        case Attempt::succeeds:
            done(nullptr);
            return;
        case Attempt::fails:
            done(std::make_exception_ptr(StateError(u"İlerleme kaydedilemedi."_s)));
            return;
        case Attempt::throws:
            throw StateError(u"Veritabanı kapalı."_s);
        case Attempt::hangs:
            ++hungAttempts;
            // The worker holds its own share of the gate. The copied callback is called once the
            // gate opens, by which time the host may have given up on this attempt.
            workers.run([gate = gate] { gate->wait(); }, [this, done](std::exception_ptr failure) {
                ++lateAnswers;
                done(failure);
            });
            return;
        }
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    WorkerPool workers;
};


TEST(WindowsCloseLifecycle, OneRequestFlushesChecksOnceAndAnswersCloseReady)
{
    CloseHandshake h;
    h.startHost();
    h.requestClose();
    ASSERT_TRUE(h.runUntilAnswered(1));
    EXPECT_EQ(h.answers, QStringList{lifecycle::closeReady()});
    EXPECT_EQ(h.flushes, 1);
    EXPECT_EQ(h.attemptsAt.size(), 1u);
    EXPECT_TRUE(h.loggedTags().isEmpty());

    // The window is going away: later requests get no answer of their own.
    h.requestClose();
    h.runOut();
    EXPECT_EQ(h.answers.size(), 1);
    EXPECT_EQ(h.flushes, 1);
}

TEST(WindowsCloseLifecycle, RequestsWhileAHandshakeRunsGetNoAnswerOfTheirOwn)
{
    CloseHandshake h;
    // Without an answer to the flush the handshake stays open while the other two requests arrive,
    // one at once and one at 100 ms. The flush is answered only at 200 ms.
    h.flushAnswer.reset();
    h.startHost();
    h.requestClose();
    h.requestClose();
    h.timers.advance(100ms);
    h.requestClose();
    h.timers.advance(100ms);
    ASSERT_TRUE(h.heldFlush);
    h.heldFlush(true);
    h.runOut();
    EXPECT_EQ(h.answers, QStringList{lifecycle::closeReady()});
    EXPECT_EQ(h.flushes, 1);
    EXPECT_EQ(h.attemptsAt.size(), 1u);
}

TEST(WindowsCloseLifecycle, OnlyRequestCloseStartsAHandshake)
{
    CloseHandshake h;
    h.startHost();
    // The window's other method names and an all-lowercase spelling must be ignored alike.
    for (const QString &method :
         {lifecycle::activatePrimary(), lifecycle::closeReady(), lifecycle::cancelClose(), u"requestclose"_s})
        h.channel.native->invokeMethod(method);
    h.runOut();
    EXPECT_EQ(h.flushes, 0);
    EXPECT_TRUE(h.answers.isEmpty());
}

// After "closeReady" the window goes away and the handshake stays closed; after "cancelClose"
// the next request starts a new one.
TEST(WindowsCloseLifecycle, FailedCheckpointsAreLoggedAndRetriedAfterTheirPauses)
{
    struct Case {
        const char *name;
        std::deque<Attempt> script;
        std::vector<milliseconds> attemptsAt;
        QString answer;
    };
    // The attempts are separated by pauses of 150 ms and then 350 ms, so they start at 0, 150 and
    // 150 + 350 = 500 ms. The scripted failures take no time of their own, and a third failure is
    // followed by no further attempt.
    const Case cases[] = {
        {"fails once", {Attempt::fails}, {0ms, 150ms}, lifecycle::closeReady()},
        {"fails, throws, succeeds", {Attempt::fails, Attempt::throws}, {0ms, 150ms, 500ms}, lifecycle::closeReady()},
        {"always fails", {Attempt::fails, Attempt::throws, Attempt::fails}, {0ms, 150ms, 500ms},
         lifecycle::cancelClose()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseHandshake h;
        h.script = c.script;
        h.startHost();
        h.requestClose();
        ASSERT_TRUE(h.runUntilAnswered(1));
        EXPECT_EQ(h.answers, QStringList{c.answer});
        EXPECT_EQ(h.attemptsAt, c.attemptsAt);
        const auto entries = h.logged();
        // The scripts hold failures only, so there is one entry for each step; the success that
        // may follow is not logged.
        ASSERT_EQ(entries.size(), c.script.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].first, u"windows-close-checkpoint"_s);
            // A thrown error and one handed to the callback are logged under the same tag and
            // differ only in their text.
            EXPECT_EQ(entries[i].second, c.script[i] == Attempt::throws ? u"Bad state: Veritabanı kapalı."_s
                                                                        : u"Bad state: İlerleme kaydedilemedi."_s);
        }

        // The script is used up by now, so if this request starts a handshake its checkpoint
        // succeeds at the first attempt.
        h.requestClose();
        h.runOut();
        const bool cancelled = c.answer == lifecycle::cancelClose();
        EXPECT_EQ(h.flushes, cancelled ? 2 : 1);
        EXPECT_EQ(h.answers.size(), cancelled ? 2 : 1);
        if (cancelled) {
            EXPECT_EQ(h.answers.last(), lifecycle::closeReady());
        }
    }
}

TEST(WindowsCloseLifecycle, AHungCheckpointEndsInCancelCloseWithinTheBound)
{
    CloseHandshake h;
    h.script = {Attempt::hangs, Attempt::hangs, Attempt::hangs};
    h.startHost();
    h.requestClose();
    ASSERT_TRUE(h.runUntilAnswered(1));
    EXPECT_EQ(h.answers, QStringList{lifecycle::cancelClose()});
    // The attempts run from 0 to 1000, 1150 to 2150 and 2500 to 3500 ms. The cancel comes as the
    // third one times out, with no pause after it: 3 * 1000 + 150 + 350 = 3500.
    const milliseconds bound = 3 * CloseHandshake::kLimit + 150ms + 350ms;
    EXPECT_EQ(h.answeredAt.front(), bound);
    EXPECT_EQ(h.attemptsAt, (std::vector<milliseconds>{0ms, 1150ms, 2500ms}));
    const auto entries = h.logged();
    ASSERT_EQ(entries.size(), 3u);
    for (const auto &[tag, error] : entries) {
        EXPECT_EQ(tag, u"windows-close-checkpoint"_s);
        EXPECT_EQ(error, u"Bad state: The timer checkpoint did not finish within 1000 ms."_s);
    }

    // Their late answers change nothing; the next request is a new handshake.
    h.releaseHungAttempts();
    h.runOut();
    EXPECT_EQ(h.answers.size(), 1);
    EXPECT_EQ(h.logged().size(), 3u);
    h.requestClose();
    ASSERT_TRUE(h.runUntilAnswered(2));
    EXPECT_EQ(h.answers.last(), lifecycle::closeReady());
    // Three hung attempts and the one that succeeds for the second request.
    EXPECT_EQ(h.attemptsAt.size(), 4u);
}

TEST(WindowsCloseLifecycle, ThePreparationDecidesWithinFiveSeconds)
{
    struct Case {
        const char *name;
        std::optional<bool> closeCheck; // none: the host has no check
        std::optional<milliseconds> flushTakes; // none: answers at once
        bool flushWrites;
        bool flushThrows;
        QString answer;
        int flushes;
        QStringList tags;
    };
    const QString ready = lifecycle::closeReady();
    const QString cancel = lifecycle::cancelClose();
    // The two slow flushes stand on either side of the five-second limit. A flush that throws is
    // logged, while a refused check, a failed flush and a late one cancel without an entry.
    const Case cases[] = {
        {"check allows", true, {}, true, false, ready, 1, {}},
        {"flush takes 4.9 s", {}, 4900ms, true, false, ready, 1, {}},
        {"flush takes 5.1 s", {}, 5100ms, true, false, cancel, 1, {}},
        {"flush fails", {}, {}, false, false, cancel, 1, {}},
        {"flush throws", {}, {}, true, true, cancel, 1, {u"windows-close-editor"_s}},
        {"check refuses", false, {}, true, false, cancel, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseHandshake h;
        h.flushThrows = c.flushThrows;
        // A slow flush is held and answered by hand below; the others answer within the call, with
        // flushWrites.
        if (c.flushTakes)
            h.flushAnswer.reset();
        else
            h.flushAnswer = c.flushWrites;
        // No value gives an empty CloseCheck, which is not the same case as a check that returns
        // false.
        h.startHost(c.closeCheck ? CloseCheck([answer = *c.closeCheck] { return answer; }) : CloseCheck());
        h.requestClose();
        if (c.flushTakes) {
            h.timers.advance(*c.flushTakes);
            ASSERT_TRUE(h.heldFlush);
            // For the flush of 5.1 s this answer comes after the limit has passed, and it must
            // neither add a second answer nor start a checkpoint.
            h.heldFlush(c.flushWrites);
        }
        h.runOut();
        EXPECT_EQ(h.answers, QStringList{c.answer});
        EXPECT_EQ(h.flushes, c.flushes);
        // The checkpoint runs only once the preparation has agreed, so a cancelled close makes no
        // attempt.
        EXPECT_EQ(h.attemptsAt.size(), c.answer == ready ? 1u : 0u);
        EXPECT_EQ(h.loggedTags(), c.tags);
    }
}

// Nobody listens on the window's end, so sending an answer throws.
TEST(WindowsCloseLifecycle, AnAnswerThatCannotBeSentIsLogged)
{
    struct Case {
        const char *name;
        std::deque<Attempt> script;
        QStringList tags;
        int flushesAfterAnotherRequest;
    };
    const Case cases[] = {
        {"closeReady", {}, {u"windows-close-ready"_s}, 1},
        {"cancelClose",
         {Attempt::fails, Attempt::fails, Attempt::fails},
         {u"windows-close-checkpoint"_s, u"windows-close-checkpoint"_s, u"windows-close-checkpoint"_s,
          u"windows-close-cancel"_s},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseHandshake h;
        h.script = c.script;
        h.startHost();
        h.requestClose();
        // Removed after the request was sent but before events and delays run, so it is the host's
        // answer that finds nobody listening.
        h.channel.native->setMethodCallHandler({});
        h.runOut();
        EXPECT_EQ(h.loggedTags(), c.tags);
        h.channel.native->invokeMethod(lifecycle::requestClose());
        h.runOut();
        // A lost closeReady still leaves the handshake closed, so the flush count stays at 1.
        // After a lost cancelClose the next request is taken up and flushes a second time.
        EXPECT_EQ(h.flushes, c.flushesAfterAnotherRequest);
    }
}

} // namespace
} // namespace orvel
