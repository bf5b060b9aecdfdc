/*
 * Tests two connected MethodChannel ends, one for the program and one for the native side, whose
 * calls travel through the Qt event loop. invokeMethod only queues a call; the other end's handler
 * runs when events are processed, so the tests call deliver() before they look at results. A
 * handler is looked for twice: a call without an answer callback throws at once if nobody listens,
 * and a queued call can still find the handler gone when it arrives. With a callback, the caller
 * then gets an answer instead.
 */
#include "core/platform/method_channel.h"

#include "core/errors/errors.h"
#include "qt_core_application_test.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Calls are delivered through the application's event loop; this executable has none of its own.
class MethodChannelTest : public testing::QtCoreApplicationTest {
protected:
    // Several rounds leave room for events posted while others are handled, such as an answer sent
    // from inside a handler.
    static void deliver()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    // Records the calls that reach `end` as "method(arguments)".
    static void record(MethodChannel &end, QStringList &calls)
    {
        // The handler keeps a reference to `calls`, so the list has to live as long as calls can
        // arrive. Null arguments are written as nothing, which gives "requestClose()" beside
        // "resize(720)".
        end.setMethodCallHandler([&calls](const MethodCall &call) {
            calls << call.method + u'(' + (call.arguments.is_null() ? QString() : writeJson(call.arguments)) + u')';
        });
    }

    // The fixture is built anew for each test, so handlers set in one test do not reach the next.
    MethodChannel::Ends ends = MethodChannel::connect(u"orvel/window_lifecycle"_s);
};

TEST_F(MethodChannelTest, CallsReachTheOtherEndLaterAndInOrder)
{
    QStringList toProgram;
    QStringList toNative;
    record(*ends.program, toProgram);
    record(*ends.native, toNative);
    EXPECT_EQ(ends.program->name(), u"orvel/window_lifecycle"_s);
    EXPECT_EQ(ends.native->name(), u"orvel/window_lifecycle"_s);

    ends.native->invokeMethod(u"requestClose"_s);
    ends.native->invokeMethod(u"resize"_s, 720);
    ends.program->invokeMethod(u"closeReady"_s);
    // The handlers must not run inside invokeMethod, even though both ends live on this thread.
    EXPECT_TRUE(toProgram.isEmpty());
    EXPECT_TRUE(toNative.isEmpty());
    deliver();
    EXPECT_EQ(toProgram, (QStringList{u"requestClose()"_s, u"resize(720)"_s}));
    EXPECT_EQ(toNative, QStringList{u"closeReady()"_s});
}

TEST_F(MethodChannelTest, ACallWithNobodyListeningFails)
{
    EXPECT_THROW(ends.program->invokeMethod(u"activatePrimary"_s), StateError);

    QStringList calls;
    record(*ends.native, calls);
    ends.program->invokeMethod(u"activatePrimary"_s);
    // The handler is taken away between the sending and the arrival of the first call. That call
    // was accepted and is dropped without an error, while the next one is refused at once.
    ends.native->setMethodCallHandler({});
    EXPECT_THROW(ends.program->invokeMethod(u"activatePrimary"_s), StateError);
    deliver();
    EXPECT_TRUE(calls.isEmpty()); // the call on its way found no handler when it arrived

    record(*ends.native, calls);
    // Destroying the other end counts as nobody listening, although a handler was set on it just
    // before.
    ends.native.reset();
    EXPECT_THROW(ends.program->invokeMethod(u"activatePrimary"_s), StateError);
}

TEST_F(MethodChannelTest, ACallFromAnotherThreadArrivesOnTheUiThread)
{
    QThread *handledOn = nullptr;
    ends.program->setMethodCallHandler([&](const MethodCall &) { handledOn = QThread::currentThread(); });
    // join() makes sure that the call is queued before deliver() runs, and that the sending thread
    // has ended by then.
    std::thread([&] { ends.native->invokeMethod(u"requestClose"_s); }).join();
    deliver();
    EXPECT_EQ(handledOn, QThread::currentThread());
}

TEST_F(MethodChannelTest, AnswersComeBackLaterWithKeyOrderAndNumberKindsKept)
{
    ends.program->setMethodCallHandler([](const MethodCall &call) {
        if (call.method == u"echo"_s)
            call.reply(MethodResult::success(call.arguments));
        else
            call.reply(MethodResult::notImplemented(u"Unknown: "_s + call.method));
        call.reply(MethodResult::error(u"late"_s, u"a second answer"_s)); // dropped
    });
    std::vector<MethodResult> answers;
    const auto keep = [&](const MethodResult &result) { answers.push_back(result); };
    // "z" stands before "a" so that sorting the keys would be noticed, and 1 beside 1.0 shows
    // whether integers and fractions stay apart.
    const Json arguments = Json::parse(R"({"z":1,"a":1.0,"m":[true,null,"x"]})");
    ends.native->invokeMethod(u"echo"_s, arguments, keep);
    ends.native->invokeMethod(u"other"_s, {}, keep);
    EXPECT_TRUE(answers.empty());
    deliver();
    // The handler replies twice to each of the two calls. Only the first reply counts, or there
    // would be four answers.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], MethodResult::success(arguments));
    // Compared as text as well, because the text shows key order and "1.0" directly, whatever the
    // equality of Json values takes into account.
    EXPECT_EQ(writeJson(answers[0].value), u"{\"z\":1,\"a\":1.0,\"m\":[true,null,\"x\"]}"_s);
    EXPECT_EQ(answers[1], MethodResult::notImplemented(u"Unknown: other"_s));

    // A call that arrives after the handler went away is answered as not implemented.
    ends.native->invokeMethod(u"echo"_s, 1, keep);
    ends.program->setMethodCallHandler({});
    deliver();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].kind, MethodResult::Kind::notImplemented);
}

} // namespace
} // namespace orvel
