/*
 * Holds the shared frame of the creator section pages: a resize hook, the scrolling column, the
 * waiting and failure widgets, and scrolling to a row. A page builds its scroll area once from its
 * parts, and each resize then calls its arrange().
 */
#include "features/creator/creator_section_page.h"

#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/fitted_list_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace orvel {

// width() already holds the new value when the event arrives, so arrange() works with the final
// width.
void CreatorSectionPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

QScrollArea *buildCreatorSectionScroll(QWidget &page, const QString &objectName, const std::vector<QWidget *> &parts,
                                       int spacing)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(spacing);
    for (QWidget *part : parts)
        column->addWidget(part);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Content follows the viewport's width, so parts must wrap or shrink: the horizontal bar is
    // off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    auto *whole = new QVBoxLayout(&page);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(scroll);
    return scroll;
}

QWidget *creatorSectionLoading(const QString &objectName)
{
    auto *loading = new QWidget;
    loading->setObjectName(objectName);
    (new QVBoxLayout(loading))->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
    return loading;
}

QLabel *creatorSectionFailure(const QString &objectName)
{
    auto *failure = new QLabel;
    failure->setObjectName(objectName);
    failure->setWordWrap(true);
    return failure;
}

// The list must lie inside the scroll area's content widget, as mapTo() needs an ancestor.
void scrollCreatorRowIntoView(QScrollArea &scroll, const FittedListView &list, int row, double alignment)
{
    // Pending layouts are carried out now, then the scroll area itself is told to update its
    // content size and range. Without this the row's position could be stale and the bar could
    // clamp to an old maximum.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&scroll, &relayout);
    const QRect tile = list.rowRect(row);
    const int top = list.viewport()->mapTo(scroll.widget(), tile.topLeft()).y();
    // A top of 900 with alignment 0.25 and a viewport 400 high scrolls to 800. The bar clamps
    // values outside its range, so rows near either end may stand elsewhere.
    scroll.verticalScrollBar()->setValue(int(std::lround(top - alignment * scroll.viewport()->height())));
}

} // namespace orvel
