#include "mobile/stdio/stdio_channel_adapter.h"

#include "process_events_until.h"

#include "core/utils/json.h"

#include <QByteArrayList>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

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

// A line longer than the limit is read no further than the limit, refused with the malformed
// message's answer and never acted on, whether a line end or the input's end closes it; the
// lines around it are served.
TEST(StdioChannelAdapter, ALineOverTheLimitIsRefusedAndNeverActedOn)
{
    constexpr std::size_t kOneMebibyte = 1 << 20; // the limit
    const MethodChannel::Ends channel = MethodChannel::connect(u"com.tessmar.orvel/widget_task_action"_s);
    QByteArrayList written;
    StdioChannelAdapter adapter(channel.native, [&](const QByteArray &line) { written << line; });
    QStringList served;
    channel.program->setMethodCallHandler([&](const MethodCall &call) {
        served << writeJson(call.arguments);
        call.reply(MethodResult::success(call.arguments));
    });

    const std::string tooLong =
        R"({"id":1,"method":"echo","arguments":")" + std::string(kOneMebibyte, 'x') + R"("})";
    const std::string input = tooLong + "\n" + R"({"id":2,"method":"echo","arguments":"kısa"})" + "\n" + tooLong;
    std::FILE *const file = std::tmpfile();
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), file), input.size());
    std::rewind(file);
    adapter.readFrom(file);
    ASSERT_TRUE(testing::processEventsUntil([&] { return written.size() == 3; }, 10000));
    const QByteArray refused = R"({"id":null,"error":{"code":"invalid_message","message":"The line is longer than 1048576 bytes."}})";
    EXPECT_EQ(written.count(refused), 2) << written.join('\n').left(400).toStdString();
    EXPECT_TRUE(written.contains(R"({"id":2,"result":"kısa"})"));
    EXPECT_EQ(served, QStringList{uR"("kısa")"_s});
    std::fclose(file);
}

// An integer beyond 64 bits has no channel value: the line is refused whole, so an id is
// echoed as it came or not at all, and no argument reaches the program as a rounded real.
TEST(StdioChannelAdapter, AnIntegerBeyondSixtyFourBitsIsRefusedNotRounded)
{
    const MethodChannel::Ends channel = MethodChannel::connect(u"com.tessmar.orvel/widget_task_action"_s);
    QByteArrayList written;
    StdioChannelAdapter adapter(channel.native, [&](const QByteArray &line) { written << line; });
    channel.program->setMethodCallHandler([](const MethodCall &call) { call.reply(MethodResult::success(call.arguments)); });
    const auto refused = [](const char *number) {
        return R"({"id":null,"error":{"code":"invalid_message","message":"[json.exception.out_of_range.406] number overflow parsing ')"
               + QByteArray(number) + R"('"}})";
    };
    const struct {
        const char *line;
        QByteArray answer;
    } cases[] = {
        {R"({"id":18446744073709551616,"method":"echo"})", refused("18446744073709551616")},
        {R"({"id":-9223372036854775809,"method":"echo"})", refused("-9223372036854775809")},
        {R"({"id":1,"method":"echo","arguments":{"taskId":18446744073709551616}})", refused("18446744073709551616")},
        {R"({"id":18446744073709551615,"method":"echo","arguments":-9223372036854775808})",
         R"({"id":18446744073709551615,"result":-9223372036854775808})"},
        {R"({"id":2,"method":"echo","arguments":18446744073709551616.0})", R"({"id":2,"result":18446744073709552000.0})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        written.clear();
        adapter.receiveLine(c.line);
        ASSERT_TRUE(testing::processEventsUntil([&] { return !written.isEmpty(); }));
        EXPECT_EQ(written.join('\n').toStdString(), c.answer.toStdString());
    }
}

// A host that writes faster than the program answers is held back by its own pipe: while the
// program holds its answers, the adapter reads no further once what waits for them reaches the
// bound; each answer makes room again, and every call is served, in order, none dropped.
TEST(StdioChannelAdapter, WhatWaitsForTheProgramIsBoundedAndNothingIsDropped)
{
    constexpr int kCalls = 64;
    const QByteArray argument(256 * 1024, 'x');
    const auto lineOf = [&](int id) {
        return R"({"id":)" + QByteArray::number(id) + R"(,"method":"echo","arguments":")" + argument + R"("})";
    };
    const std::size_t lineBytes = std::size_t(lineOf(10).size());
    const std::size_t fitting = StdioChannelAdapter::kMaxWaitingBytes / lineBytes;

    const MethodChannel::Ends channel = MethodChannel::connect(u"com.tessmar.orvel/widget_task_action"_s);
    QByteArrayList written;
    StdioChannelAdapter adapter(channel.native, [&](const QByteArray &line) { written << line; });
    std::vector<MethodCall> held;
    bool answering = false;
    channel.program->setMethodCallHandler([&](const MethodCall &call) {
        if (answering)
            call.reply(MethodResult::success(nullptr));
        else
            held.push_back(call);
    });

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::size_t pipeBytes = std::size_t(::fcntl(ends[1], F_GETPIPE_SZ));
    std::atomic<std::size_t> sent{0};
    std::thread host([&] {
        for (int id = 0; id < kCalls; ++id) {
            const QByteArray line = lineOf(id) + '\n';
            for (qsizetype at = 0; at < line.size();) {
                const ssize_t wrote = ::write(ends[1], line.constData() + at, std::size_t(line.size() - at));
                if (wrote <= 0)
                    break;
                at += wrote;
                sent += std::size_t(wrote);
            }
        }
        ::close(ends[1]);
    });
    std::FILE *const input = ::fdopen(ends[0], "r");
    ASSERT_TRUE(input);
    adapter.readFrom(input);

    // Failures below are expectations: the host thread must be let go before the test ends.
    EXPECT_TRUE(testing::processEventsUntil([&] { return held.size() >= fitting; }, 10000)) << held.size();
    EXPECT_FALSE(testing::processEventsUntil([&] { return held.size() > fitting; }, 500)) << held.size();
    // What the host got into the pipe: the calls held, the line the adapter waits to hand on,
    // what the pipe and the reader's buffer take.
    EXPECT_LE(sent.load(), (fitting + 1) * (lineBytes + 1) + pipeBytes + BUFSIZ);
    EXPECT_LT(sent.load(), std::size_t(kCalls) * (lineBytes + 1)) << "the host is held back";

    answering = true;
    for (const MethodCall &call : held)
        call.reply(MethodResult::success(nullptr));
    EXPECT_TRUE(testing::processEventsUntil([&] { return written.size() == kCalls; }, 20000)) << written.size();
    for (int id = 0; id < written.size(); ++id)
        EXPECT_EQ(written[id].toStdString(), R"({"id":)" + std::to_string(id) + R"(,"result":null})");
    host.join();
    std::fclose(input);
}

} // namespace
} // namespace orvel
