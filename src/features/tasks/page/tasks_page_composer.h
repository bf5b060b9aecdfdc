#pragma once

#include "features/tasks/page/tasks_page_layout.h"

#include <QRect>
#include <QWidget>
#include <functional>

class QToolButton;

namespace orvel {

// The tasks page's primary header row: the quick-add field, the new task's date field and the
// assignment drop-down side by side from 760 px; below that the field on its own line over the
// date, the drop-down and a 46 px add button ("task-primary-add-button"); below 380 px all
// stacked, the add button at the right.
class TasksPageComposer : public QWidget {
public:
    TasksPageComposer(QWidget *field, QWidget *date, QWidget *assignment, std::function<void()> onAdd,
                      QWidget *parent = nullptr);

    // While a task is added the add button is disabled.
    void setBusy(bool busy);
    TaskComposerLayout arrangement() const { return taskComposerLayoutFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Places {
        QRect field, date, assignment, add;
        int height = 0;
    };
    static Places placesFor(int width);

    QWidget *_field;
    QWidget *_date;
    QWidget *_assignment;
    QToolButton *_add;
};

} // namespace orvel
