#pragma once

#include "core/platform/method_channel.h"
#include "core/utils/clock.h"
#include "features/widget_quick_task/widget_quick_task_page.h"

#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class ProviderContainer;

namespace widget_quick_task {
inline QString channelName() { return QStringLiteral("com.tessmar.orvel/widget_quick_task"); }
} // namespace widget_quick_task

// The root of the widget's quick-task window, titled "Orvel hızlı görev" (the entry puts the
// application in the dark theme before it builds the window). The
// native side starts each quick-add session with "reset" (a session id and the widget's bounds);
// every accepted "reset", even one repeating the id, replaces the page with a fresh one. The
// database is opened after the first frame and kept; a page ends by sending "finish", and when
// the native side cannot take it the window closes itself. On the UI thread.
class WidgetQuickTaskSessionHost : public QWidget {
public:
    struct Setup {
        const ProviderContainer *container = nullptr;
        std::shared_ptr<MethodChannel> channel{};
        // Opens the window's database (again: it gives back the open one); throws when it cannot.
        std::function<void()> openDatabase{};
        // Closes the window when the native side does not take "finish".
        std::function<void()> closeActivity{};
        Clock clock = systemClock;
    };

    explicit WidgetQuickTaskSessionHost(Setup setup, QWidget *parent = nullptr);
    ~WidgetQuickTaskSessionHost() override;

    // The page of the current session; none before the first "reset".
    WidgetQuickTaskPage *page() const { return _page; }
    // Rises by one with every accepted "reset".
    int generation() const { return _generation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _handle(const MethodCall &call);
    Json _reset(const Json &arguments);
    void _openDatabase();
    void _finish(bool created, const QString &sessionId);

    Setup _setup;
    std::optional<QString> _session;
    std::optional<QRectF> _sourceBounds;
    int _generation = 0;
    WidgetDatabaseState _database = WidgetDatabaseState::preparing;
    bool _firstFrame = false;
    WidgetQuickTaskPage *_page = nullptr;
};

} // namespace orvel
