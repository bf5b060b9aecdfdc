/*
 * Runs the quick-task window from two triggers, channel calls and the window's own first paint. A
 * "reset" builds a page for the given session id, and the first paint schedules the opening of the
 * database. They may come in either order: whichever is second finds the other's result in _page
 * or _database, so the page still gets the database state. A page that is done calls back into
 * _finish, which passes the outcome to the native side.
 */
#include "features/widget_quick_task/widget_quick_task_session_host.h"

#include "core/errors/errors.h"
#include "features/widget_quick_task/widget_source_bounds.h"
#include "core/platform/channel_values.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

WidgetQuickTaskSessionHost::WidgetQuickTaskSessionHost(Setup setup, QWidget *parent)
    : QWidget(parent), _setup(std::move(setup))
{
    setObjectName(u"widget-quick-task-host"_s);
    setWindowTitle(u"Orvel hızlı görev"_s);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Set before "bridgeReady" goes out, because a native side that answers at once with "reset"
    // must already find a handler.
    _setup.channel->setMethodCallHandler([this](const MethodCall &call) { _handle(call); });
    try {
        _setup.channel->invokeMethod(u"bridgeReady"_s);
    } catch (const std::exception &) {
        // The native side learns of the window from the first "reset" it sends.
    }
}

// The handler captures this while the channel is shared and may outlive the host, so it is taken
// off here.
WidgetQuickTaskSessionHost::~WidgetQuickTaskSessionHost() { _setup.channel->setMethodCallHandler({}); }

void WidgetQuickTaskSessionHost::_handle(const MethodCall &call)
{
    MethodResult result = call.method == u"reset"_s
                              ? MethodResult::success(_reset(call.arguments))
                              : MethodResult::notImplemented(u"Unknown quick-task native method: "_s + call.method);
    if (call.reply)
        call.reply(result);
}

Json WidgetQuickTaskSessionHost::_reset(const Json &arguments)
{
    const auto sessionId = nonEmptyText(channelEntry(arguments, "sessionId"));
    if (!sessionId)
        return {{"reset", false}};
    const Json *bounds = channelEntry(arguments, "sourceBounds");
    // Nothing is changed above this point, so a refused "reset" leaves the current page and
    // session alone. Missing or unusable bounds do not refuse it; the page then gets none.
    _session = sessionId;
    _sourceBounds = bounds ? parseWidgetSourceBounds(*bounds) : std::nullopt;
    ++_generation;
    // Before the first paint the opening is left to paintEvent and the page starts as preparing.
    // Later resets try again, so a new session can recover from a failed opening.
    if (_firstFrame)
        _openDatabase();

    // A fresh page, so nothing typed or chosen for the session before survives.
    delete _page;
    _page = new WidgetQuickTaskPage({.container = _setup.container,
                                     .sessionId = *_session,
                                     .sourceBounds = _sourceBounds,
                                     .finish = [this](bool created, const QString &id) { _finish(created, id); },
                                     .clock = _setup.clock},
                                    this);
    // Two resets with the id "a" give "a:1" and then "a:2", which tells their pages apart.
    _page->setProperty("sessionIdentity", *_session + u':' + QString::number(_generation));
    _page->setDatabaseState(_database);
    layout()->addWidget(_page);
    _page->show();
    return {{"sessionId", jsonString(*_session)}, {"reset", true}};
}

void WidgetQuickTaskSessionHost::_openDatabase()
{
    try {
        _setup.openDatabase();
        _database = WidgetDatabaseState::ready;
    } catch (const std::exception &) {
        _database = WidgetDatabaseState::failed;
    }
    if (_page)
        _page->setDatabaseState(_database);
}

void WidgetQuickTaskSessionHost::_finish(bool created, const QString &sessionId)
{
    // The reply may come after the host is gone; the QPointer is then null and nothing is called.
    const auto closeActivity = [host = QPointer(this)] {
        if (host && host->_setup.closeActivity)
            host->_setup.closeActivity();
    };
    try {
        _setup.channel->invokeMethod(u"finish"_s, {{"created", created}, {"sessionId", jsonString(sessionId)}},
                                     [closeActivity](const MethodResult &result) {
                                         if (result.kind != MethodResult::Kind::success)
                                             closeActivity();
                                     });
    } catch (const StateError &) {
        closeActivity(); // nobody on the native side takes "finish"
    }
}

void WidgetQuickTaskSessionHost::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (std::exchange(_firstFrame, true))
        return;
    // The zero timer opens the database from the event loop after this paint has returned; with
    // this as its context it is dropped if the host is destroyed first.
    QTimer::singleShot(0, this, [this] { _openDatabase(); });
}

} // namespace orvel
