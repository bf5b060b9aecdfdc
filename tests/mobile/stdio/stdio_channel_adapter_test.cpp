#include "mobile/stdio/stdio_channel_adapter.h"

#include "process_events_until.h"

#include <QByteArrayList>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(StdioChannelAdapter, CallsAndAnswersTravelAsOneJsonLineEachWay)
{
    const MethodChannel::Ends channel = MethodChannel::connect(u"com.tessmar.orvel/widget_task_action"_s);
    QByteArrayList written;
    StdioChannelAdapter adapter(channel.native, [&](const QByteArray &line) { written << line; });
    channel.program->setMethodCallHandler([](const MethodCall &call) {
        if (call.method == u"echo"_s)
            call.reply(MethodResult::success(call.arguments));
        else if (call.method == u"fail"_s)
            call.reply(MethodResult::error(u"error"_s, u"Bad state: kapalı"_s));
        else
            call.reply(MethodResult::notImplemented(u"Unsupported widget task action."_s));
    });

    adapter.receiveLine(R"({"id":1,"method":"echo","arguments":{"taskId":7,"at":7.0,"x":[null,true]}})");
    adapter.receiveLine(R"({"id":"b","method":"fail"})");
    adapter.receiveLine(R"({"id":3,"method":"other","arguments":null})");
    adapter.receiveLine("kein json");
    adapter.receiveLine(R"({"id":4})");
    ASSERT_TRUE(testing::processEventsUntil([&] { return written.size() == 5; }));
    EXPECT_EQ(written, (QByteArrayList{
                           R"({"id":null,"error":{"code":"invalid_message","message":)" +
                               written[0].mid(written[0].indexOf("\"message\":") + 10),
                           R"({"id":4,"error":{"code":"invalid_message","message":"Neither a call nor the answer to a call of the program."}})",
                           R"({"id":1,"result":{"taskId":7,"at":7.0,"x":[null,true]}})",
                           R"({"id":"b","error":{"code":"error","message":"Bad state: kapalı"}})",
                           R"({"id":3,"notImplemented":"Unsupported widget task action."})",
                       }));

    // The program's own call goes out with an id of its own and its answer comes back to it.
    std::optional<MethodResult> answer;
    channel.program->invokeMethod(u"bridgeReady"_s, {}, [&](const MethodResult &result) { answer = result; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return written.size() == 6; }));
    EXPECT_EQ(written.last(), R"({"id":"program-1","method":"bridgeReady","arguments":null})");
    adapter.receiveLine(R"({"id":"program-1","result":{"ok":1}})");
    ASSERT_TRUE(testing::processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, MethodResult::success(Json{{"ok", 1}}));
}

} // namespace
} // namespace orvel
