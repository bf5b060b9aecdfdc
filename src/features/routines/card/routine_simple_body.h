#pragma once

#include "core/utils/instant.h"
#include "domain/models/routine.h"

#include <QFrame>
#include <functional>

class QLabel;

namespace orvel {

class OrvelIconButton;
class RoutineCompletionProgress;

// The simple view of a routine card, always on today: "Bugün", today's repetitions with their
// buttons (repetition targets only; the minus is disabled at 0), the timer button and the
// compact progress.
class RoutineSimpleBody : public QFrame {
public:
    struct Actions {
        std::function<void()> toggleTimer;
        std::function<void()> addRepetition;
        std::function<void()> removeRepetition;
    };

    RoutineSimpleBody(Actions actions, QWidget *parent = nullptr);

    void setDay(const Routine &routine, const Instant &today, qint64 completions, qint64 seconds, bool running,
                bool dense);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Actions _actions;
    OrvelIconButton *_remove;
    QLabel *_count;
    OrvelIconButton *_add;
    OrvelIconButton *_timer;
    RoutineCompletionProgress *_progress;
};

} // namespace orvel
