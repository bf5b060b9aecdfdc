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
    static void deliver()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    // Records the calls that reach `end` as "method(arguments)".
    static void record(MethodChannel &end, QStringList &calls)
    {
        end.setMethodCallHandler([&calls](const MethodCall &call) {
            calls << call.method + u'(' + call.arguments.toString() + u')';
        });
    }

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
    ends.native->setMethodCallHandler({});
    EXPECT_THROW(ends.program->invokeMethod(u"activatePrimary"_s), StateError);
    deliver();
    EXPECT_TRUE(calls.isEmpty()); // the call on its way found no handler when it arrived

    record(*ends.native, calls);
    ends.native.reset();
    EXPECT_THROW(ends.program->invokeMethod(u"activatePrimary"_s), StateError);
}

TEST_F(MethodChannelTest, ACallFromAnotherThreadArrivesOnTheUiThread)
{
    QThread *handledOn = nullptr;
    ends.program->setMethodCallHandler([&](const MethodCall &) { handledOn = QThread::currentThread(); });
    std::thread([&] { ends.native->invokeMethod(u"requestClose"_s); }).join();
    deliver();
    EXPECT_EQ(handledOn, QThread::currentThread());
}

} // namespace
} // namespace orvel
