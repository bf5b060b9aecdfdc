#include "mobile/widget_entries.h"

#include "mobile/quick_task/widget_quick_task_bridge.h"
#include "mobile/stdio/stdio_channel_adapter.h"
#include "mobile/task_action/widget_task_action_host.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<QString> widgetEntryArgument(int argc, char **argv)
{
    const QString prefix = u"--widget-entry="_s;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    }
    return std::nullopt;
}

int widgetTaskActionMain()
{
    const MethodChannel::Ends channel = MethodChannel::connect(widget_task_action::channelName());
    StdioChannelAdapter host(channel.native, writeStandardOutputLine);
    host.readFrom(stdin);
    WidgetTaskActionHost entry(channel.program);
    entry.run();
    return QCoreApplication::exec();
}

int widgetQuickTaskBridgeMain()
{
    const MethodChannel::Ends channel = MethodChannel::connect(widget_quick_task_bridge::channelName());
    StdioChannelAdapter host(channel.native, writeStandardOutputLine);
    host.readFrom(stdin);
    WidgetQuickTaskBridge bridge(channel.program);
    bridge.start();
    return QCoreApplication::exec();
}

int runHeadlessWidgetEntry(const QString &name)
{
    if (name == u"task-action"_s)
        return widgetTaskActionMain();
    if (name == u"quick-task-bridge"_s)
        return widgetQuickTaskBridgeMain();
    std::fprintf(stderr, "Unknown widget entry: %s\n", name.toLocal8Bit().constData());
    return 2;
}

} // namespace orvel
