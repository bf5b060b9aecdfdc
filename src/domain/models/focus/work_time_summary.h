/*
 * Bundles the work-time rows, their grouping into sections and the totals by source into one
 * value. The fields are filled outside and moved in; nothing here derives one from another, so the
 * totals must already fit the rows. A default-constructed summary is valid and empty, with all
 * totals at 0.
 */
#pragma once

#include "domain/models/focus/work_time_row.h"
#include "domain/models/focus/work_time_section.h"

#include <optional>
#include <vector>

namespace orvel {

struct WorkTimeSummaryFields {
    std::vector<WorkTimeRow> rows{}; // category rows, then platform rows
    // Sections hold their own copies of rows, so a change to one list does not reach the other.
    std::vector<WorkTimeSection> sections{};
    qint64 taskSeconds = 0;
    qint64 routineSeconds = 0;
    qint64 categorySeconds = 0;
    qint64 creatorSeconds = 0;
    qint64 averageSecondsPerActiveDay = 0;
};

// The work-time view of the focus page.
class WorkTimeSummary {
public:
    WorkTimeSummary() = default;
    explicit WorkTimeSummary(WorkTimeSummaryFields fields) : _f(std::move(fields)) {}

    const std::vector<WorkTimeRow> &rows() const { return _f.rows; }
    const std::vector<WorkTimeSection> &sections() const { return _f.sections; }
    // The section of that kind, when it has rows.
    const WorkTimeSection *section(WorkTimeSectionKind kind) const;
    qint64 taskSeconds() const { return _f.taskSeconds; }
    qint64 routineSeconds() const { return _f.routineSeconds; }
    qint64 categorySeconds() const { return _f.categorySeconds; }
    qint64 creatorSeconds() const { return _f.creatorSeconds; }
    qint64 averageSecondsPerActiveDay() const { return _f.averageSecondsPerActiveDay; }

    const WorkTimeSummaryFields &fields() const { return _f; }

private:
    // section() returns a pointer into this member, so the pointer must not outlive the summary or
    // an assignment to it.
    WorkTimeSummaryFields _f;
};

} // namespace orvel
