/*
 * Works out what the work time cards show for each row: the length of its bar, what a tap opens,
 * its session text, its overtime signal and its widget name, each computed from the rows passed in
 * and without shared state.
 */
#include "features/focus/work_time/focus_work_time_sections_rules.h"

#include "domain/services/overtime_penalty.h"
#include "features/shared/texts/routine_duration_text.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

// Runs twice over the rows because a subcategory may come before its parent. With top-level rows
// of 100 and 50 seconds and a 25-second child of the second, the result is 1.0, 0.5 and 0.5.
std::vector<double> focusWorkTimeFractions(const std::vector<WorkTimeRow> &rows)
{
    qint64 topLevelMaximum = 0;
    QHash<QString, qint64> secondsByKey;
    for (const WorkTimeRow &row : rows) {
        secondsByKey.insert(row.key(), row.seconds());
        if (!row.parentKey())
            topLevelMaximum = std::max(topLevelMaximum, row.seconds());
    }
    if (topLevelMaximum == 0)
        topLevelMaximum = 1;

    std::vector<double> fractions;
    fractions.reserve(rows.size());
    for (const WorkTimeRow &row : rows) {
        // A parent row with 0 seconds is found and gives 0, so the division below raises the
        // reference to at least 1.
        const qint64 reference = row.parentKey() ? secondsByKey.value(*row.parentKey(), topLevelMaximum)
                                                 : topLevelMaximum;
        fractions.push_back(static_cast<double>(row.seconds()) / static_cast<double>(std::max<qint64>(reference, 1)));
    }
    return fractions;
}

std::optional<FocusNavigationTarget> focusWorkTimeRowTarget(const WorkTimeRow &row)
{
    FocusNavigationTargetKind kind;
    switch (row.kind()) {
    case WorkTimeRowKind::category:
        kind = FocusNavigationTargetKind::category;
        break;
    case WorkTimeRowKind::platform:
        kind = FocusNavigationTargetKind::platform;
        break;
    default:
        return std::nullopt;
    }
    bool parsed = false;
    // Without a ":" lastIndexOf gives -1 and the whole key is parsed; "category:12" gives 12.
    const qint64 id = row.key().mid(row.key().lastIndexOf(u':') + 1).toLongLong(&parsed);
    if (!parsed)
        return std::nullopt;
    return FocusNavigationTarget{.kind = kind, .id = id};
}

QString focusWorkTimeSessionText(const WorkTimeRow &row)
{
    if (row.sessionCount() <= 0)
        return u"Henüz tamamlanmış oturum yok"_s;
    // Whole-number division: 100 seconds over 3 sessions count as 33. The check above keeps the
    // divisor positive.
    return QString::number(row.sessionCount()) + u" oturum · Oturum başına "_s
           + formatRoutineDuration(row.seconds() / row.sessionCount());
}

OvertimeSignal focusWorkTimeSignal(const WorkTimeRow &row)
{
    OvertimeScope scope = OvertimeScope::category;
    if (row.kind() == WorkTimeRowKind::platform)
        scope = OvertimeScope::platform;
    else if (row.kind() == WorkTimeRowKind::creatorUnassigned)
        scope = OvertimeScope::contentIdea;
    return OvertimePenalty::forDuration(row.priority(), scope, row.seconds());
}

QString focusWorkTimeRowName(const WorkTimeRow &row)
{
    return u"focus-work-time-row-"_s + QString(row.key()).replace(u':', u'-');
}

} // namespace orvel
