#pragma once

#include "core/utils/state_controller.h"

#include <QObject>
#include <QString>

namespace orvel {

class AppDatabase;

// Whether the highlights of the running version have been seen on this device.
enum class ReleaseHighlightsState { loading, pending, seen, unavailable };

// The running version as the highlights store it: the build's version without the leading
// "v" ("0.4.0+26").
QString releaseHighlightsVersion();

// Release highlights are off in an automated run: ORVEL_AUTOMATED_RUN is "true" in any letter
// case. Qt's test runner sets no marker of its own, so a run that must not meet the dialog
// (a test, a scripted demo) sets this one.
bool releaseHighlightsAutoShowEnabled();

// Which version's highlights were seen ("release_highlights_seen_version" in app_settings):
// loading until the row has been read at the next turn of the event loop, then seen when it
// holds the running version exactly and pending otherwise (an older version included);
// pending at once without a database, unavailable in an automated run, which reads and writes
// nothing. A markSeen before the read finishes wins over it; an unreadable row stays loading.
// Used on the thread that created it.
class ReleaseHighlightsController : public StateController<ReleaseHighlightsState> {
public:
    // `database` may be null.
    explicit ReleaseHighlightsController(AppDatabase *database);

    // Whether the initial load is over (also when it failed).
    bool ready() const { return _ready; }

    // Seen at once, then the running version is stored; throws when the write fails, staying
    // seen for the rest of the run. Does nothing while unavailable.
    void markSeen();

private:
    void _load();

    AppDatabase *_database;
    bool _enabled;
    int _markSeenCalls = 0;
    bool _ready = false;
    QObject _context; // the pending read goes with the controller
};

} // namespace orvel
