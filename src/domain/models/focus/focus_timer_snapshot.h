#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator_platform_attribution.h"
#include "domain/models/timer_target_type.h"

#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace orvel {

// Everything the running timer tells the screens about its session.
struct FocusTimerSnapshotFields {
    std::optional<TimerTargetType> targetType{};
    std::optional<qint64> targetId{};
    std::optional<QString> targetTitle{};
    std::optional<qint64> creatorIdeaId{};
    std::optional<qint64> categoryIdAtStart{};
    std::optional<qint64> platformIdAtStart{};
    std::optional<QString> creatorIdeaTitleSnapshot{};
    std::vector<CreatorPlatformAttribution> creatorPlatformAttributions{};
    std::optional<Instant> startedAt{}; // local time
    std::chrono::microseconds elapsed{0};
};

// The focus timer's session as an immutable value.
class FocusTimerSnapshot {
public:
    FocusTimerSnapshot() = default;
    explicit FocusTimerSnapshot(FocusTimerSnapshotFields fields);

    const std::optional<TimerTargetType> &targetType() const { return _f.targetType; }
    const std::optional<qint64> &targetId() const { return _f.targetId; }
    const std::optional<QString> &targetTitle() const { return _f.targetTitle; }
    const std::optional<qint64> &creatorIdeaId() const { return _f.creatorIdeaId; }
    const std::optional<qint64> &categoryIdAtStart() const { return _f.categoryIdAtStart; }
    const std::optional<qint64> &platformIdAtStart() const { return _f.platformIdAtStart; }
    const std::optional<QString> &creatorIdeaTitleSnapshot() const { return _f.creatorIdeaTitleSnapshot; }
    const std::vector<CreatorPlatformAttribution> &creatorPlatformAttributions() const
    {
        return _f.creatorPlatformAttributions;
    }
    const std::optional<Instant> &startedAt() const { return _f.startedAt; }
    std::chrono::microseconds elapsed() const { return _f.elapsed; }
    // The elapsed time in whole seconds, truncated.
    qint64 elapsedSeconds() const { return _f.elapsed.count() / 1000000; }

    // A session runs exactly when the target kind, its id and the start are all set.
    bool isRunning() const { return _f.targetType && _f.targetId && _f.startedAt; }
    // The target id of a content idea block session, otherwise none.
    std::optional<qint64> creatorTaskId() const;
    // The Turkish name of the target kind; "Kronometre" without a target.
    QString targetLabel() const;

    const FocusTimerSnapshotFields &fields() const { return _f; }

private:
    FocusTimerSnapshotFields _f;
};

} // namespace orvel
