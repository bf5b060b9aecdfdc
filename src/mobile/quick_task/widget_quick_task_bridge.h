#pragma once

#include "core/platform/method_channel.h"
#include "mobile/channel/widget_call_queue.h"
#include "mobile/channel/widget_database_session.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class LocalDiagnostics;
class ProviderContainer;

namespace widget_quick_task_bridge {
inline QString channelName() { return QStringLiteral("com.tessmar.orvel/widget_quick_task_bridge"); }
} // namespace widget_quick_task_bridge

// The headless entry behind the widget's native quick-add screen: it tells whether the data can
// be opened ("ready"), which categories and platforms a new task may take ("options"), creates
// the task ("create") and lets go ("shutdown"). Only the session of the latest "ready" is
// served, and one session and request id never create a second task. Calls are served one
// after another, so no creation is ever still running when another call starts; the database
// is open only while a call runs. On the UI thread.
class WidgetQuickTaskBridge {
public:
    struct Options {
        HeadlessWidgetDatabaseOwner::Factory databaseFactory = widgetAppDatabase;
        // What every call's container binds beside the database: the program's keyring.
        std::vector<ProviderBinding> bindings{};
        // The log of the failures the native side only hears of as a Turkish message; the
        // process-wide one when null.
        LocalDiagnostics *diagnostics = nullptr;
    };

    WidgetQuickTaskBridge(std::shared_ptr<MethodChannel> channel, Options options);
    explicit WidgetQuickTaskBridge(std::shared_ptr<MethodChannel> channel)
        : WidgetQuickTaskBridge(std::move(channel), Options{})
    {
    }
    ~WidgetQuickTaskBridge();
    WidgetQuickTaskBridge(const WidgetQuickTaskBridge &) = delete;
    WidgetQuickTaskBridge &operator=(const WidgetQuickTaskBridge &) = delete;

    // Unless started: installs the handler and sends "bridgeReady" without waiting for it.
    void start();

private:
    MethodResult _dispatch(const MethodCall &call);
    Json _ready(const Json &arguments);
    Json _options(const Json &arguments);
    Json _create(const Json &arguments);
    Json _createOnce(const Json &arguments, const QString &sessionId, const QString &requestId);
    Json _shutdown(const Json &arguments);

    bool _isCurrentSession(const std::optional<QString> &sessionId) const;
    ProviderContainer &_openDatabase();
    void _record(const QString &tag, const std::exception_ptr &error);

    std::shared_ptr<MethodChannel> _channel;
    LocalDiagnostics &_diagnostics;
    WidgetDatabaseSession _database;
    WidgetCallQueue _calls;
    // By session and request id: the answers of creations that created a task.
    std::map<QString, Json> _completed;
    std::optional<QString> _session;
    bool _started = false;
    bool _closing = false;
    bool _closed = false;
};

} // namespace orvel
