/*
 * Keeps one table that ties each preference to its stored text, label and polling profile, and
 * answers every lookup by preference from it. Reading a setting back goes through fromStored,
 * which compares text itself and does not use the table.
 */
#include "sync/schedule/sync_interval_preference.h"

#include <array>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::syncIntervalPreference {

namespace {

struct Entry {
    SyncIntervalPreference value;
    const char16_t *stored;
    const char16_t *label;
    SyncPollingProfile profile;
};

// entryOf picks entries by position, so their order here must stay in step with it.
const std::array<Entry, 2> kEntries{{
    {SyncIntervalPreference::standard, u"standard", u"Akıllı · Önerilen", {30s, 300s, 10s}},
    {SyncIntervalPreference::powerSaver, u"power_saver", u"Pil tasarrufu", {120s, 600s, 30s}},
}};

const Entry &entryOf(SyncIntervalPreference preference)
{
    // Any value other than powerSaver gets the standard entry.
    return preference == SyncIntervalPreference::powerSaver ? kEntries[1] : kEntries[0];
}

} // namespace

QString label(SyncIntervalPreference preference) { return QString::fromUtf16(entryOf(preference).label); }
QString toStored(SyncIntervalPreference preference) { return QString::fromUtf16(entryOf(preference).stored); }
// The reference points into the static table, so it stays valid after the call.
const SyncPollingProfile &profile(SyncIntervalPreference preference) { return entryOf(preference).profile; }
QString settingKey() { return u"orvel_cloud_sync_interval"_s; }

SyncIntervalPreference fromStored(const std::optional<QString> &stored)
{
    // Two texts select powerSaver, but toStored writes only "power_saver", so "300" is read and
    // not written. A missing or unknown text gives standard.
    if (stored == u"power_saver"_s || stored == u"300"_s)
        return SyncIntervalPreference::powerSaver;
    return SyncIntervalPreference::standard;
}

} // namespace orvel::syncIntervalPreference
