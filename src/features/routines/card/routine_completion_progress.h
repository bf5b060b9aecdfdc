#pragma once

#include "core/utils/instant.h"
#include "domain/models/routine.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orvel {

// How a progress line is drawn: dense and compact use smaller text and a thinner bar.
enum class RoutineProgressSize { regular, compact, dense };

// A routine's progress on one day: the progress label (with a filled check once the target
// is reached, the label then bold in the accent colour) over a bar of the reached share.
class RoutineCompletionProgress : public QWidget {
public:
    explicit RoutineCompletionProgress(RoutineProgressSize size, QWidget *parent = nullptr);

    void setProgress(const Routine &routine, const Instant &day, qint64 completions, qint64 seconds);

    QLabel *label() const { return _label; }
    QProgressBar *bar() const { return _bar; }
    bool isDone() const { return _done; }

private:
    RoutineProgressSize _size;
    QLabel *_label;
    QLabel *_check;
    QProgressBar *_bar;
    bool _done = false;
};

} // namespace orvel
