/*
 * Shows the toolbar in a vertically scrolling area that is as tall as the toolbar's wrapped rows
 * need, up to a limit derived from the available height. Changes of width, content or limit all
 * lead to _fit, which stores the height that both size hints report to the surrounding layout.
 */
#include "features/creator/workspace/creator_workspace_toolbar_box.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

int CreatorWorkspaceToolbarBox::heightLimitFor(int availableHeight)
{
    return std::clamp(availableHeight - kReservedHeight, kMinimumHeight, kMaximumHeight);
}

CreatorWorkspaceToolbarBox::CreatorWorkspaceToolbarBox(QWidget *toolbar, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(u"creator-workspace-toolbar-scroll"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWidget(toolbar);
    // Holds until setAvailableHeight brings a limit that fits the window.
    setMaximumHeight(kMaximumHeight);
}

void CreatorWorkspaceToolbarBox::setAvailableHeight(int availableHeight)
{
    setMaximumHeight(heightLimitFor(availableHeight));
    _fit();
}

QSize CreatorWorkspaceToolbarBox::sizeHint() const { return {QScrollArea::sizeHint().width(), _fitted}; }

// Any width will do: the toolbar wraps into it.
QSize CreatorWorkspaceToolbarBox::minimumSizeHint() const { return {QScrollArea::minimumSizeHint().width(), _fitted}; }

void CreatorWorkspaceToolbarBox::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A new width wraps the toolbar into another number of rows.
    if (event->oldSize().width() != event->size().width())
        _fit();
}

// No filter is installed here because QScrollArea installs itself on the widget given to
// setWidget.
bool CreatorWorkspaceToolbarBox::eventFilter(QObject *watched, QEvent *event)
{
    // A button shown, hidden or relabelled changes the toolbar's rows.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        _fit();
    return QScrollArea::eventFilter(watched, event);
}

void CreatorWorkspaceToolbarBox::_fit()
{
    if (!widget())
        return;
    // The scroll bar is always shown, so its width is never available to the toolbar.
    const int width = this->width() - verticalScrollBar()->sizeHint().width();
    const int fitted = std::min(widget()->heightForWidth(std::max(width, 1)), maximumHeight());
    // Stopping at an unchanged height keeps layout and resize from triggering each other
    // endlessly.
    if (fitted == _fitted)
        return;
    _fitted = fitted;
    updateGeometry();
}

} // namespace orvel
