#pragma once

#include <QWidget>

namespace orvel {

// The new-routine form of the page header: the title field taking the free width beside the
// assignment and the schedule button, each of one fixed width, from 760 px; narrower, the three
// stand one below the other, each as wide as the row. All three have one height.
class RoutineComposer : public QWidget {
public:
    static constexpr int kRowHeight = 44;

    RoutineComposer(QWidget *field, QWidget *assignment, QWidget *schedule, QWidget *parent = nullptr);

    bool isOneRow() const { return _oneRow; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_field;
    QWidget *_assignment;
    QWidget *_schedule;
    bool _oneRow = true;
};

} // namespace orvel
