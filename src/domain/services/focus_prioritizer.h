#pragma once

#include "core/utils/instant.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_candidate.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace orvel {

struct FocusWeights {
    double urgency = 0.35;
    double priority = 0.25;
    double staleness = 0.2;
    double overdue = 1.0;
    double effort = 0.1;
};

struct FocusRankInput {
    const std::vector<Task> &tasks;
    const std::vector<Routine> &routines;
    const std::vector<Category> &categories; // those not deleted
    const std::map<qint64, Instant> &taskLastActivity;
    const std::map<qint64, Instant> &routineLastActivity;
    const std::map<qint64, Instant> &routineLastCompletion;
    const std::map<qint64, Instant> &categoryLastActivity;
    const CreatorWorkspace *creatorWorkspace = nullptr; // null while the creator feature is off
};

// Scores every open task, live routine and open content idea on how urgent its date
// is, its own weight, how long it was left alone, an overdue bonus, how small the
// effort is and its context's priority, and returns them best first with short reasons.
class FocusPrioritizer {
public:
    explicit FocusPrioritizer(FocusWeights weights = {}) : _weights(weights) {}

    // `now` defaults to the current local time.
    std::vector<FocusCandidate> rank(const FocusRankInput &input, std::optional<Instant> now = std::nullopt) const;

    const FocusWeights &weights() const { return _weights; }

private:
    struct FocusSignals {
        qint64 score;
        QString reason;
    };
    FocusSignals _signals(const Instant &today, const std::optional<Instant> &date,
                          std::optional<qint64> estimatedMinutes, qint64 base, const Instant &lastWorked,
                          qint64 contextPriority, bool routine) const;
    static qint64 _urgency(const Instant &today, const std::optional<Instant> &date, bool routine);
    static qint64 _priorityBoost(qint64 contextPriority);

    FocusWeights _weights;
};

} // namespace orvel
