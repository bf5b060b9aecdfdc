/*
 * Runs the program as a headless message server instead of a window. The name taken from the
 * command line picks an entry, which joins a host object to standard input and output through a
 * two-ended method channel and then stays in the Qt event loop until it quits. The application
 * object must exist before an entry runs, since the loop needs it.
 */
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
    // Index 0 is by convention the program itself, so the search starts at 1; the first match
    // wins.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // "--widget-entry=task-action" gives "task-action"; a bare "--widget-entry=" gives an
        // empty name, not nullopt, which runHeadlessWidgetEntry then answers with 2.
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    }
    return std::nullopt;
}

namespace {

// Serves a host made on the program's end of the channel `name` while the widget host speaks the
// native end over the standard streams; `start` starts the host.
template <class Host, class Start>
int serveOverStandardStreams(const QString &name, typename Host::Options options, Start start)
{
    const MethodChannel::Ends channel = MethodChannel::connect(name);
    StdioChannelAdapter native(channel.native, writeStandardOutputLine);
    native.readFrom(stdin);
    Host host(channel.program, std::move(options));
    start(host);
    // Blocks here, which keeps the adapter and the host alive as locals; on return the host is
    // destroyed before the adapter, the reverse of their declaration.
    return QCoreApplication::exec();
}

} // namespace

int widgetTaskActionMain(const std::vector<ProviderBinding> &bindings)
{
    return serveOverStandardStreams<WidgetTaskActionHost>(widget_task_action::channelName(), {.bindings = bindings},
                                                          [](WidgetTaskActionHost &host) { host.run(); });
}

int widgetQuickTaskBridgeMain(const std::vector<ProviderBinding> &bindings)
{
    return serveOverStandardStreams<WidgetQuickTaskBridge>(widget_quick_task_bridge::channelName(),
                                                           {.bindings = bindings},
                                                           [](WidgetQuickTaskBridge &bridge) { bridge.start(); });
}

int runHeadlessWidgetEntry(const QString &name, const std::vector<ProviderBinding> &bindings)
{
    if (name == u"task-action"_s)
        return widgetTaskActionMain(bindings);
    if (name == u"quick-task-bridge"_s)
        return widgetQuickTaskBridgeMain(bindings);
    std::fprintf(stderr, "Unknown widget entry: %s\n", name.toLocal8Bit().constData());
    return 2;
}

} // namespace orvel
