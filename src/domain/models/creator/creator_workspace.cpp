/*
 * Answers lookups on the loaded workspace: linked ids and the tracked seconds of a platform. The
 * helpers use find() because operator[] would insert missing ids and cannot be called on a const
 * map.
 */
#include "domain/models/creator/creator_workspace.h"

namespace orvel {

namespace {

// Returns a copy, since an id without links has no set in the map to refer to.
std::set<qint64> linked(const std::map<qint64, std::set<qint64>> &links, qint64 id)
{
    const auto found = links.find(id);
    return found == links.end() ? std::set<qint64>() : found->second;
}

qint64 valueOrZero(const std::map<qint64, qint64> &values, qint64 id)
{
    const auto found = values.find(id);
    return found == values.end() ? 0 : found->second;
}

} // namespace

std::set<qint64> CreatorWorkspace::ideasForPlatform(qint64 platformId) const
{
    return linked(_f.ideaIdsByPlatform, platformId);
}

std::set<qint64> CreatorWorkspace::devicesForPlatform(qint64 platformId) const
{
    return linked(_f.deviceIdsByPlatform, platformId);
}

std::set<qint64> CreatorWorkspace::ideasForDevice(qint64 deviceId) const
{
    return linked(_f.ideaIdsByDevice, deviceId);
}

// Adds three parts: with 600 attributed, 300 direct and 60 running seconds the result is 960.
qint64 CreatorWorkspace::platformSeconds(qint64 platformId) const
{
    qint64 seconds = valueOrZero(_f.attributedPlatformSeconds, platformId) +
                     valueOrZero(_f.directPlatformSeconds, platformId);
    if (_f.liveEntry) {
        for (const CreatorPlatformAttribution &attribution : _f.liveEntry->platformAttributions()) {
            // Does not stop at the first match, so a platform listed twice has both shares added.
            if (attribution.platformId() == platformId)
                seconds += attribution.seconds();
        }
    }
    return seconds;
}

} // namespace orvel
