#pragma once

#include "core/platform/method_channel.h"
#include "core/utils/json.h"
#include "process_events_until.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace orvel::testing {

// The native side of a widget channel, played by the test: it sends calls and waits for their
// answers, and records what the program sends it ("method" and "method(arguments)") and
// answers it with `answer` (null by default).
class WidgetChannelPeer {
public:
    explicit WidgetChannelPeer(const QString &channelName) : ends(MethodChannel::connect(channelName))
    {
        ends.native->setMethodCallHandler([this](const MethodCall &call) {
            received << call.method;
            sent << call.method + u'(' + (call.arguments.is_null() ? QString() : writeJson(call.arguments)) + u')';
            if (call.reply)
                call.reply(answer);
        });
    }

    // Sends the call and waits for its answer.
    MethodResult call(const QString &method, const Json &arguments = {})
    {
        std::optional<MethodResult> answer;
        ends.native->invokeMethod(method, arguments, [&](const MethodResult &result) { answer = result; });
        EXPECT_TRUE(processEventsUntil([&] { return answer.has_value(); }, 10000)) << method.toStdString();
        return answer.value_or(MethodResult::error(QStringLiteral("test"), QStringLiteral("no answer")));
    }
    // The answer's value as compact JSON text; the kind and message of anything but a success.
    QString callText(const QString &method, const Json &arguments = {})
    {
        const MethodResult result = call(method, arguments);
        if (result.kind == MethodResult::Kind::success)
            return writeJson(result.value);
        return (result.kind == MethodResult::Kind::error ? QStringLiteral("error: ") : QStringLiteral("notImplemented: "))
               + result.message;
    }

    MethodChannel::Ends ends;
    QStringList received;
    QStringList sent;
    MethodResult answer = MethodResult::success(nullptr);
};

// The process's open files under `directory` whose names start with "orvel.sqlite": the
// database, its journal files and its lease, while anything holds them open.
inline QStringList openDatabaseFiles(const QString &directory)
{
    QStringList open;
    const QString prefix = QDir(directory).canonicalPath() + QStringLiteral("/orvel.sqlite");
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(prefix))
            open << target;
    }
    return open;
}

} // namespace orvel::testing
