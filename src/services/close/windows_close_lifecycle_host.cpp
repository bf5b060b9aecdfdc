/*
 * Connects the close handshake to a method channel: incoming calls go to the coordinator, and its
 * two answers leave over the same channel. The options are moved into the coordinator's actions at
 * construction, and the handler stays registered until the destructor clears it.
 */
#include "services/close/windows_close_lifecycle_host.h"

#include "core/platform/window_lifecycle_channel.h"
#include "services/diagnostics/local_diagnostics.h"

namespace orvel {
namespace {

WindowsCloseLifecycleActions actionsOver(const std::shared_ptr<MethodChannel> &channel,
                                         WindowsCloseLifecycleHostOptions options)
{
    LocalDiagnostics *const diagnostics = options.diagnostics ? options.diagnostics : &LocalDiagnostics::instance();
    // Each sender holds its own reference to the channel and a copy of the method name, so it does
    // not depend on this function's locals.
    const auto send = [channel](const QString &method) { return [channel, method] { channel->invokeMethod(method); }; };
    return {
        .closePreparation = closePreparation(std::move(options.closeCheck), std::move(options.editorFlushes)),
        .cancel = send(window_lifecycle::cancelClose()),
        .checkpoint = std::move(options.checkpoint),
        .closeReady = send(window_lifecycle::closeReady()),
        .recordDiagnostics = [diagnostics](const QString &tag,
                                           const std::exception_ptr &error) { diagnostics->record(tag, error); },
        .delay = std::move(options.delay),
        .checkpointTimeLimit = options.checkpointTimeLimit,
    };
}

} // namespace

// `_channel` is declared before `_coordinator`, so it is already set when actionsOver reads it;
// with the members swapped, the senders would capture an unset pointer.
WindowsCloseLifecycleHost::WindowsCloseLifecycleHost(std::shared_ptr<MethodChannel> channel,
                                                     WindowsCloseLifecycleHostOptions options)
    : _channel(std::move(channel)), _coordinator(actionsOver(_channel, std::move(options)))
{
    _channel->setMethodCallHandler([this](const MethodCall &call) { _coordinator.handleNativeCall(call); });
}

// The handler captures `this`, so it is removed before the members go; a later call would
// otherwise reach a destroyed coordinator.
WindowsCloseLifecycleHost::~WindowsCloseLifecycleHost() { _channel->setMethodCallHandler({}); }

} // namespace orvel
