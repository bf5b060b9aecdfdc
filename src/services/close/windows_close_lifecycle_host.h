#pragma once

#include "core/platform/method_channel.h"
#include "services/close/close_preparation.h"
#include "services/close/ui_delay.h"
#include "services/close/windows_close_lifecycle_coordinator.h"

#include <chrono>
#include <memory>
#include <vector>

namespace orvel {

class LocalDiagnostics;

struct WindowsCloseLifecycleHostOptions {
    // The windows host's answer whether the primary window may close; none: no check.
    CloseCheck closeCheck{};
    // The open editors' pending saves, flushed before the window closes.
    std::vector<EditorFlush> editorFlushes{};
    // The focus timer's final checkpoint; required.
    CheckpointAction checkpoint{};
    // The log of the handshake's failures; the process-wide one when null.
    LocalDiagnostics *diagnostics = nullptr;
    UiDelay delay = eventLoopDelay;
    std::chrono::milliseconds checkpointTimeLimit = kCloseCheckpointTimeLimit;
};

// The primary window's close handshake on the program's end of "orvel/window_lifecycle": its
// handler answers the window's "requestClose" with "closeReady" or "cancelClose" for as long
// as the host lives. On the UI thread.
class WindowsCloseLifecycleHost {
public:
    WindowsCloseLifecycleHost(std::shared_ptr<MethodChannel> channel, WindowsCloseLifecycleHostOptions options);
    ~WindowsCloseLifecycleHost();

    WindowsCloseLifecycleHost(const WindowsCloseLifecycleHost &) = delete;
    WindowsCloseLifecycleHost &operator=(const WindowsCloseLifecycleHost &) = delete;

private:
    std::shared_ptr<MethodChannel> _channel;
    WindowsCloseLifecycleCoordinator _coordinator;
};

} // namespace orvel
