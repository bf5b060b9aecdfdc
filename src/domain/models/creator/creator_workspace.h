/*
 * Holds the loaded creator data in one value and offers read access to it. A loader fills
 * CreatorWorkspaceFields and moves it into CreatorWorkspace, whose methods then only read. Most
 * accessors return references into that value, the link lookups return copies, and the two entry
 * sequences point into it, so references and sequences are valid only while the workspace lives.
 * The running entry is kept apart from the stored lists and totals and is joined in when a
 * sequence is walked or platform seconds are summed.
 */
#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_device.h"
#include "domain/models/creator/creator_device_category.h"
#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/creator/creator_time_entry_sequence.h"
#include "domain/models/creator_platform_attribution.h"
#include "domain/models/platform_time_entry.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// Everything the creator workspace loads, in the loader's order; maps are keyed by row id.
struct CreatorWorkspaceFields {
    std::vector<CreatorDevice> devices{};
    std::vector<CreatorDeviceCategory> deviceCategories{};
    std::vector<CreatorPlatform> platforms{}; // by name
    std::vector<CreatorContentIdea> ideas{};  // active ideas, newest first
    // Kept beside the list because the length of `ideas` alone cannot tell whether the list was
    // cut off.
    bool hasMoreIdeas = false;
    // A platform without links may be missing here; devicesForPlatform() then gives an empty set.
    // The same holds for the next two maps and their lookups.
    std::map<qint64, std::set<qint64>> deviceIdsByPlatform{};
    std::map<qint64, std::set<qint64>> ideaIdsByPlatform{};
    std::map<qint64, std::set<qint64>> ideaIdsByDevice{};
    std::map<qint64, std::vector<CreatorIdeaTask>> tasksByIdea{};
    // Handed out as loaded: this class does not add the running entry's time to it, unlike
    // platformSeconds().
    std::map<qint64, qint64> ideaSeconds{};
    std::map<qint64, qint64> taskSeconds{};
    std::map<qint64, Instant> ideaLastActivity{};
    // When this is empty, allTimeEntries() yields just the running entry, or nothing without one.
    std::vector<CreatorTimeEntry> timeEntries{}; // empty in a loaded workspace
    std::vector<CreatorTimeEntry> todayTimeEntries{};
    std::vector<PlatformTimeEntry> todayPlatformTimeEntries{};
    // First part of platformSeconds(); it must not already include the running entry, which is
    // added on top.
    std::map<qint64, qint64> attributedPlatformSeconds{};
    std::map<qint64, qint64> attributedPlatformEntryCounts{};
    std::map<qint64, CreatorPlatformAttribution> attributionPlatforms{};
    // Second part of platformSeconds(), kept apart from the attributed time so that each can be
    // shown alone. A platform may be in one map, both or neither; a missing one counts as 0.
    std::map<qint64, qint64> directPlatformSeconds{};
    std::map<qint64, qint64> directPlatformEntryCounts{};
    // platformSeconds() does not consult this flag, so a 0 from it may also mean that the totals
    // have not been loaded.
    bool platformTotalsLoaded = false;
    // Not part of any platformSeconds() result.
    qint64 unattributedSeconds = 0;
    qint64 unattributedEntryCount = 0;
    // Holds links by idea, where `ideaIdsByPlatform` holds them by platform. Nothing here keeps
    // the two in step, so whoever fills the fields must fill both.
    std::map<qint64, std::set<qint64>> platformIdsByIdea{};
    std::map<qint64, std::set<qint64>> deviceIdsByIdea{};
    // When set, it is the last item of both entry sequences and its attributions count in
    // platformSeconds().
    std::optional<CreatorTimeEntry> liveEntry{}; // only on a copy made for a running timer
};

// The loaded creator workspace as an immutable read model.
class CreatorWorkspace {
public:
    // An empty workspace is valid: lookups give empty sets, sums give 0 and both sequences are
    // empty.
    CreatorWorkspace() = default;
    explicit CreatorWorkspace(CreatorWorkspaceFields fields) : _f(std::move(fields)) {}

    // These three return copies, which stay valid after the workspace is gone; an unknown id gives
    // an empty set.
    std::set<qint64> ideasForPlatform(qint64 platformId) const;
    std::set<qint64> devicesForPlatform(qint64 platformId) const;
    std::set<qint64> ideasForDevice(qint64 deviceId) const;
    // The stored entries, then the running one.
    CreatorTimeEntrySequence allTimeEntries() const { return {_f.timeEntries, _f.liveEntry}; }
    // Today's entries, then the running one.
    CreatorTimeEntrySequence todayTimeEntriesWithLive() const { return {_f.todayTimeEntries, _f.liveEntry}; }
    // Attributed creator time, platform timer time and the running entry's share.
    qint64 platformSeconds(qint64 platformId) const;

    const std::vector<CreatorDevice> &devices() const { return _f.devices; }
    const std::vector<CreatorDeviceCategory> &deviceCategories() const { return _f.deviceCategories; }
    const std::vector<CreatorPlatform> &platforms() const { return _f.platforms; }
    const std::vector<CreatorContentIdea> &ideas() const { return _f.ideas; }
    bool hasMoreIdeas() const { return _f.hasMoreIdeas; }
    const std::map<qint64, std::set<qint64>> &deviceIdsByPlatform() const { return _f.deviceIdsByPlatform; }
    const std::map<qint64, std::set<qint64>> &ideaIdsByPlatform() const { return _f.ideaIdsByPlatform; }
    const std::map<qint64, std::set<qint64>> &ideaIdsByDevice() const { return _f.ideaIdsByDevice; }
    const std::map<qint64, std::vector<CreatorIdeaTask>> &tasksByIdea() const { return _f.tasksByIdea; }
    const std::map<qint64, qint64> &ideaSeconds() const { return _f.ideaSeconds; }
    const std::map<qint64, qint64> &taskSeconds() const { return _f.taskSeconds; }
    const std::map<qint64, Instant> &ideaLastActivity() const { return _f.ideaLastActivity; }
    const std::vector<CreatorTimeEntry> &timeEntries() const { return _f.timeEntries; }
    const std::vector<CreatorTimeEntry> &todayTimeEntries() const { return _f.todayTimeEntries; }
    const std::vector<PlatformTimeEntry> &todayPlatformTimeEntries() const { return _f.todayPlatformTimeEntries; }
    const std::map<qint64, qint64> &attributedPlatformSeconds() const { return _f.attributedPlatformSeconds; }
    const std::map<qint64, qint64> &attributedPlatformEntryCounts() const { return _f.attributedPlatformEntryCounts; }
    const std::map<qint64, CreatorPlatformAttribution> &attributionPlatforms() const { return _f.attributionPlatforms; }
    const std::map<qint64, qint64> &directPlatformSeconds() const { return _f.directPlatformSeconds; }
    const std::map<qint64, qint64> &directPlatformEntryCounts() const { return _f.directPlatformEntryCounts; }
    bool platformTotalsLoaded() const { return _f.platformTotalsLoaded; }
    qint64 unattributedSeconds() const { return _f.unattributedSeconds; }
    qint64 unattributedEntryCount() const { return _f.unattributedEntryCount; }
    const std::map<qint64, std::set<qint64>> &platformIdsByIdea() const { return _f.platformIdsByIdea; }
    const std::map<qint64, std::set<qint64>> &deviceIdsByIdea() const { return _f.deviceIdsByIdea; }
    const std::optional<CreatorTimeEntry> &liveEntry() const { return _f.liveEntry; }

    // To get a changed workspace, copy these fields, edit the copy and construct a new one from
    // it, for example to set `liveEntry`.
    const CreatorWorkspaceFields &fields() const { return _f; }

private:
    // Assigning to the workspace replaces this value, so sequences and references taken earlier
    // must not be used across an assignment.
    CreatorWorkspaceFields _f;
};

} // namespace orvel
