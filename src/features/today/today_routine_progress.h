#pragma once

#include "core/utils/instant.h"
#include "domain/models/routine.h"

#include <QString>
#include <QWidget>

namespace orvel {

// A routine's progress on one day towards the target in force that day: the figures, a check
// mark once the target is reached, and a bar of the reached share.
struct TodayRoutineProgressFacts {
    QString label;   // «2/3 tekrar», «12 dk / 30 dk»
    double ratio = 0; // 0..1
    bool complete = false;

    bool operator==(const TodayRoutineProgressFacts &other) const = default;
};

TodayRoutineProgressFacts todayRoutineProgress(const Routine &routine, const Instant &date, qint64 completions,
                                               qint64 seconds);

// The dense form under a routine's title on the today page.
class TodayRoutineProgress : public QWidget {
public:
    TodayRoutineProgress(const TodayRoutineProgressFacts &facts, QWidget *parent = nullptr);
};

} // namespace orvel
