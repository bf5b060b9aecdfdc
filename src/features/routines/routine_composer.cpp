/*
 * Places three given widgets by hand, without a QLayout, and derives its own height from its
 * width. Height and placement both ask routinesPageLayoutFor, so they switch between one row and
 * three at the same width.
 */
#include "features/routines/routine_composer.h"

#include "features/routines/routines_page_rules.h"

namespace orvel {
namespace {

constexpr int kRoutineComposerGap = 12;
constexpr int kRoutineComposerSideWidth = 220;

} // namespace

RoutineComposer::RoutineComposer(QWidget *field, QWidget *assignment, QWidget *schedule, QWidget *parent)
    : QWidget(parent), _field(field), _assignment(assignment), _schedule(schedule)
{
    // Reparenting makes the form the owner of its parts. It also comes before setTabOrder, which
    // links only widgets of the same window.
    for (QWidget *part : {_field, _assignment, _schedule}) {
        part->setParent(this);
        part->setFixedHeight(kRowHeight);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTabOrder(_field, _assignment);
    setTabOrder(_assignment, _schedule);
}

int RoutineComposer::heightForWidth(int width) const
{
    // Stacked, three rows of 44 and two gaps of 12 make 156.
    return routinesPageLayoutFor(width).formInOneRow ? kRowHeight : 3 * kRowHeight + 2 * kRoutineComposerGap;
}

QSize RoutineComposer::sizeHint() const { return {760, heightForWidth(std::max(width(), 1))}; }

void RoutineComposer::resizeEvent(QResizeEvent *)
{
    const int w = width();
    _oneRow = routinesPageLayoutFor(w).formInOneRow;
    if (_oneRow) {
        // At 760 px the field gets 760 - 2 * (12 + 220) = 296, the assignment starts at 308 and
        // the schedule at 540, ending at 760.
        const int fieldWidth = std::max(0, w - 2 * (kRoutineComposerGap + kRoutineComposerSideWidth));
        _field->setGeometry(0, 0, fieldWidth, kRowHeight);
        _assignment->setGeometry(fieldWidth + kRoutineComposerGap, 0, kRoutineComposerSideWidth, kRowHeight);
        _schedule->setGeometry(fieldWidth + 2 * kRoutineComposerGap + kRoutineComposerSideWidth, 0, kRoutineComposerSideWidth, kRowHeight);
    } else {
        int top = 0;
        for (QWidget *part : {_field, _assignment, _schedule}) {
            part->setGeometry(0, top, w, kRowHeight);
            top += kRowHeight + kRoutineComposerGap;
        }
    }
    const int height = heightForWidth(w);
    // Setting the height can cause another resize; the comparison ends that after one round.
    if (minimumHeight() != height)
        setFixedHeight(height);
}

} // namespace orvel
