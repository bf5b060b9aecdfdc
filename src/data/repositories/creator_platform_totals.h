#pragma once

#include "domain/models/creator/creator_workspace.h"

#include <QString>
#include <map>
#include <vector>

namespace orvel {

// Turns the rows of `creator_platform_entry_totals` into the workspace's platform totals.
// A row's seconds go to the platforms of its attribution text, each share at most its
// recorded seconds times the row's entry count; seconds of entries tracked without any
// platform wait for the idea's platform links and are split over them evenly.
class CreatorPlatformTotals {
public:
    void addRow(qint64 ideaId, const QString &attributions, qint64 totalSeconds, qint64 entryCount);

    // The ideas that have seconds tracked without platform, ascending.
    std::vector<qint64> platformlessIdeaIds() const;
    // `platformsByIdea` holds each such idea's linked platform ids, ascending; an idea
    // without links leaves its seconds unattributed.
    void distributePlatformless(const std::map<qint64, std::vector<qint64>> &platformsByIdea);

    void writeTo(CreatorWorkspaceFields &fields) const;

private:
    struct Platformless {
        qint64 seconds = 0;
        qint64 entries = 0;
    };
    void _addUnattributed(qint64 seconds, qint64 entries);

    std::map<qint64, Platformless> _platformless;
    std::map<qint64, qint64> _seconds;
    std::map<qint64, qint64> _entries;
    std::map<qint64, CreatorPlatformAttribution> _platforms;
    qint64 _unattributedSeconds = 0;
    qint64 _unattributedEntries = 0;
};

} // namespace orvel
