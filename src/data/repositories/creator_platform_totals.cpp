/*
 * Sums platform seconds and entry counts in running totals that writeTo copies out. addRow books a
 * row with attributions at once, but only parks the seconds of a row without platforms under its
 * idea. The caller can then take the ideas to look up from platformlessIdeaIds and hand their
 * links to distributePlatformless, which settles what was parked. That has to come after the last
 * addRow and before writeTo, since writeTo leaves parked seconds out.
 */
#include "data/repositories/creator_platform_totals.h"

#include "domain/models/creator/creator_time_entry.h"

#include <algorithm>

namespace orvel {
namespace {

// max(0, seconds) × entries, but never more than `remaining` (and without overflow).
qint64 shareOf(qint64 seconds, qint64 entries, qint64 remaining)
{
    if (seconds <= 0 || entries <= 0 || remaining <= 0)
        return 0;
    // Dividing first keeps the product from overflowing: with 100 remaining and 3 entries the
    // limit is 33, so 50 seconds take all 100 while 33 seconds give 99.
    if (seconds > remaining / entries)
        return remaining;
    return std::min(remaining, seconds * entries);
}

} // namespace

void CreatorPlatformTotals::addRow(qint64 ideaId, const QString &attributions, qint64 totalSeconds, qint64 entryCount)
{
    if (CreatorTimeEntry::hasEmptyPlatformSnapshotText(attributions)) {
        Platformless &waiting = _platformless[ideaId];
        waiting.seconds += totalSeconds;
        waiting.entries += entryCount;
        return;
    }
    qint64 remaining = totalSeconds;
    qint64 unassigned = 0;
    bool hasUnassignedShare = false;
    // Gathers the row per platform first, so a platform listed twice in one text still gets the
    // entry count once.
    std::map<qint64, qint64> rowSeconds;
    for (const CreatorPlatformAttribution &attribution : CreatorTimeEntry::decodePlatformAttributions(attributions)) {
        const qint64 share = shareOf(attribution.seconds(), entryCount, remaining);
        if (!attribution.platformId()) {
            unassigned += share;
            hasUnassignedShare = true;
        } else {
            const qint64 platformId = *attribution.platformId();
            rowSeconds[platformId] += share;
            _platforms.try_emplace(platformId, platformId, attribution.name(), attribution.priority(), 0);
        }
        remaining -= share;
    }
    for (const auto &[platformId, seconds] : rowSeconds) {
        _seconds[platformId] += seconds;
        _entries[platformId] += entryCount;
    }
    // With 100 seconds, 2 entries and one platform recorded at 30, the platform gets 60 and the
    // other 40 land here; the 2 entries then count on both sides.
    if (rowSeconds.empty() || hasUnassignedShare || remaining + unassigned > 0)
        _addUnattributed(remaining + unassigned, entryCount);
}

std::vector<qint64> CreatorPlatformTotals::platformlessIdeaIds() const
{
    std::vector<qint64> ids;
    ids.reserve(_platformless.size());
    for (const auto &[ideaId, waiting] : _platformless)
        ids.push_back(ideaId);
    return ids;
}

void CreatorPlatformTotals::distributePlatformless(const std::map<qint64, std::vector<qint64>> &platformsByIdea)
{
    for (const auto &[ideaId, waiting] : _platformless) {
        const auto linked = platformsByIdea.find(ideaId);
        if (linked == platformsByIdea.end() || linked->second.empty()) {
            _addUnattributed(waiting.seconds, waiting.entries);
            continue;
        }
        const std::vector<qint64> &platforms = linked->second;
        const qint64 count = qint64(platforms.size());
        // 10 seconds over 3 platforms give 4, 3 and 3, so no second is lost; the entry count is
        // not split but added in full to each platform.
        const qint64 each = waiting.seconds / count;
        const qint64 extra = waiting.seconds % count;
        for (qint64 i = 0; i < count; ++i) {
            _seconds[platforms[i]] += each + (i < extra ? 1 : 0);
            _entries[platforms[i]] += waiting.entries;
        }
    }
    _platformless.clear();
}

void CreatorPlatformTotals::writeTo(CreatorWorkspaceFields &fields) const
{
    fields.attributedPlatformSeconds = _seconds;
    fields.attributedPlatformEntryCounts = _entries;
    fields.attributionPlatforms = _platforms;
    fields.unattributedSeconds = _unattributedSeconds;
    fields.unattributedEntryCount = _unattributedEntries;
}

void CreatorPlatformTotals::_addUnattributed(qint64 seconds, qint64 entries)
{
    _unattributedSeconds += seconds;
    _unattributedEntries += entries;
}

} // namespace orvel
