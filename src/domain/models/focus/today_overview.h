/*
 * Carries the lists of the today page as one read-only value. A builder fills the plain fields
 * struct and moves it into the class, which then hands out const references, so nothing can change
 * a list once the overview exists. The references stay valid only while that overview lives.
 */
#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <optional>
#include <vector>

namespace orvel {

struct TodayOverviewFields {
    std::optional<Task> currentFocus{};
    std::vector<Task> openTasks{}; // those planned for today first
    std::vector<Routine> dueRoutines{};
    std::vector<Task> todayTasks{};
    std::vector<Task> overdueTasks{};
    std::vector<CreatorContentIdea> overdueIdeas{};
    std::vector<CreatorContentIdea> upcomingIdeas{}; // today and the 7 days after it
};

// What the today page lists.
class TodayOverview {
public:
    // The lists are stored as given: order and overlap between them are not checked here, so
    // whoever fills the fields decides both.
    explicit TodayOverview(TodayOverviewFields fields) : _f(std::move(fields)) {}

    const std::optional<Task> &currentFocus() const { return _f.currentFocus; }
    const std::vector<Task> &openTasks() const { return _f.openTasks; }
    const std::vector<Routine> &dueRoutines() const { return _f.dueRoutines; }
    const std::vector<Task> &todayTasks() const { return _f.todayTasks; }
    const std::vector<Task> &overdueTasks() const { return _f.overdueTasks; }
    const std::vector<CreatorContentIdea> &overdueIdeas() const { return _f.overdueIdeas; }
    const std::vector<CreatorContentIdea> &upcomingIdeas() const { return _f.upcomingIdeas; }

private:
    TodayOverviewFields _f;
};

} // namespace orvel
