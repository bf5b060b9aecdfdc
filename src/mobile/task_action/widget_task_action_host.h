#pragma once

#include "core/platform/method_channel.h"
#include "core/utils/clock.h"
#include "mobile/channel/widget_call_queue.h"
#include "mobile/channel/widget_database_session.h"

#include <QString>
#include <memory>
#include <vector>

namespace orvel {

class ProviderContainer;

namespace widget_task_action {
inline QString channelName() { return QStringLiteral("com.tessmar.orvel/widget_task_action"); }
} // namespace widget_task_action

// The headless entry the home-screen widget starts to complete a task or add one completion
// to a routine. It answers "completeTask" and "completeRoutine" on the program's end of the
// channel, one call at a time; each call opens the database with a fresh provider container
// and closes it again before it is answered. On the UI thread.
class WidgetTaskActionHost {
public:
    struct Options {
        HeadlessWidgetDatabaseOwner::Factory databaseFactory = widgetAppDatabase;
        // What every call's container binds beside the database: the program's keyring.
        std::vector<ProviderBinding> bindings{};
        Clock clock = systemClock;
    };

    WidgetTaskActionHost(std::shared_ptr<MethodChannel> channel, Options options);
    WidgetTaskActionHost(std::shared_ptr<MethodChannel> channel) : WidgetTaskActionHost(std::move(channel), Options{}) {}
    ~WidgetTaskActionHost();
    WidgetTaskActionHost(const WidgetTaskActionHost &) = delete;
    WidgetTaskActionHost &operator=(const WidgetTaskActionHost &) = delete;

    // Installs the handler, then tells the native side with "bridgeReady"; `answered` gets its
    // answer. A failed "bridgeReady" leaves the handler installed.
    void run(MethodReply answered = {});

private:
    MethodResult _handleAction(const MethodCall &call);
    Json _completeTask(ProviderContainer &container, const Json &arguments);
    Json _completeRoutine(ProviderContainer &container, const Json &arguments);

    std::shared_ptr<MethodChannel> _channel;
    Clock _clock;
    WidgetDatabaseSession _database;
    WidgetCallQueue _calls;
};

} // namespace orvel
