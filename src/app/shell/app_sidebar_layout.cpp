/*
 * Frames the sidebar around a scroll region that stays for good, while setParts swaps the header,
 * the body inside the region and the footer on each call.
 */
#include "app/shell/app_sidebar_layout.h"

#include "app/shell/discard_later.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

AppSidebarLayout::AppSidebarLayout(QWidget *parent)
    : QWidget(parent), _column(new QVBoxLayout(this)), _scroll(new QScrollArea(this))
{
    setObjectName(u"app-sidebar"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The border on the right stays clear of the parts.
    _column->setContentsMargins(0, 0, 1, 0);
    _column->setSpacing(0);
    _scroll->setObjectName(u"app-sidebar-scroll-region"_s);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _column->addWidget(_scroll, 1);
}

void AppSidebarLayout::setParts(int width, QWidget *header, QWidget *body, QWidget *footer)
{
    setFixedWidth(width);
    if (_header) {
        _column->removeWidget(_header);
        discardLater(_header);
    }
    if (_footer) {
        _column->removeWidget(_footer);
        discardLater(_footer);
    }
    // takeWidget gives up ownership of the old body. Without it setWidget would delete that body
    // at once, perhaps while one of its entries is still handling the click that led here. On the
    // first call it returns null, which discardLater accepts.
    discardLater(_scroll->takeWidget());
    _header = header;
    _footer = footer;
    // Index 0 puts the header above the scroll region; the footer, appended below, lands under it.
    _column->insertWidget(0, header);
    _scroll->setWidget(body);
    body->setAutoFillBackground(false); // the region shows the sidebar's surface, as header and footer do
    _column->addWidget(footer);
}

void AppSidebarLayout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), palette().color(QPalette::Mid));
}

} // namespace orvel
