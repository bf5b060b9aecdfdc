/*
 * Looks up a section by kind: the first match in stored order, or null without one.
 */
#include "domain/models/focus/work_time_summary.h"

namespace orvel {

const WorkTimeSection *WorkTimeSummary::section(WorkTimeSectionKind kind) const
{
    for (const WorkTimeSection &section : _f.sections) {
        if (section.kind() == kind)
            return &section;
    }
    return nullptr;
}

} // namespace orvel
