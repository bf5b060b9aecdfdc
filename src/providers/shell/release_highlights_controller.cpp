/*
 * Tracks whether the running version's highlights were seen by comparing it with a stored version.
 * The constructor queues _load, which settles the first state, while markSeen may come before or
 * after it; _markSeenCalls lets _load detect the earlier call and leave the state alone.
 */
#include "providers/shell/release_highlights_controller.h"

#include "core/platform/automated_run.h"
#include "core/platform/build_info.h"
#include "data/settings/app_settings.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kSeenVersionKey = u"release_highlights_seen_version"_s;

} // namespace

QString releaseHighlightsVersion()
{
    return buildVersionNumber();
}

bool releaseHighlightsAutoShowEnabled() { return !isAutomatedRun(); }

ReleaseHighlightsController::ReleaseHighlightsController(AppDatabase *database)
    : StateController(ReleaseHighlightsState::loading), _database(database), _enabled(releaseHighlightsAutoShowEnabled())
{
    // Queued on _context so that the read runs after construction, and is dropped if the
    // controller is destroyed first.
    QMetaObject::invokeMethod(&_context, [this] { _load(); }, Qt::QueuedConnection);
}

void ReleaseHighlightsController::_load()
{
    if (!_enabled || !_database) {
        _ready = true;
        if (!isDisposed() && _markSeenCalls == 0)
            setState(_enabled ? ReleaseHighlightsState::pending : ReleaseHighlightsState::unavailable);
        return;
    }
    std::optional<QString> stored;
    try {
        stored = readAppSetting(*_database, kSeenVersionKey);
    } catch (const std::exception &) {
        _ready = true; // an unreadable row shows nothing automatically in this run
        return;
    }
    // Set before setState, so that code reacting to the new state already finds ready() true.
    _ready = true;
    if (isDisposed() || _markSeenCalls != 0)
        return;
    // With "0.4.0+26" running, a stored "0.4.0+25" or a missing row gives pending.
    setState(stored == releaseHighlightsVersion() ? ReleaseHighlightsState::seen : ReleaseHighlightsState::pending);
}

void ReleaseHighlightsController::markSeen()
{
    if (!_enabled)
        return;
    // Counted before the write, so a _load still queued keeps the seen state even when the write
    // throws.
    ++_markSeenCalls;
    if (!isDisposed())
        setState(ReleaseHighlightsState::seen);
    if (_database)
        writeAppSetting(*_database, kSeenVersionKey, releaseHighlightsVersion());
}

} // namespace orvel
