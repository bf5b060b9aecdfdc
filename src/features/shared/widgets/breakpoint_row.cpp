/*
 * Puts one set of widgets through a single box layout that is emptied and refilled whenever the
 * row changes between wide and narrow. The mode comes from setWide or, once followOwnWidth has
 * stored a breakpoint, from every resize. Both paths meet in setWide, which rebuilds only on a
 * real change.
 */
#include "features/shared/widgets/breakpoint_row.h"

#include <QBoxLayout>

#include <algorithm>

namespace orvel {

BreakpointRow::BreakpointRow(std::vector<Part> parts, int spacing, QWidget *parent)
    : QWidget(parent), _parts(std::move(parts)), _layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(spacing);
    for (const Part &part : _parts)
        part.widget->setParent(this);
    _arrange();
}

void BreakpointRow::followOwnWidth(int width)
{
    _ownBreakpoint = width;
    setWide(this->width() >= width);
}

void BreakpointRow::setWide(bool wide)
{
    if (wide == _wide)
        return;
    _wide = wide;
    _arrange();
}

void BreakpointRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_ownBreakpoint)
        setWide(width() >= *_ownBreakpoint);
}

void BreakpointRow::_arrange()
{
    // takeAt hands over the layout item, so deleting it leaves the widget alive as the row's
    // child.
    while (_layout->count() > 0)
        delete _layout->takeAt(0);
    std::vector<const Part *> ordered;
    for (const Part &part : _parts)
        ordered.push_back(&part);
    // Stable, so parts with equal order numbers keep the order they were given in.
    std::ranges::stable_sort(ordered, {}, [this](const Part *part) { return _wide ? part->wideOrder : part->narrowOrder; });
    _layout->setDirection(_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (const Part *part : ordered) {
        if (_wide && part->wideWidth) {
            part->widget->setFixedWidth(*part->wideWidth);
        } else if (part->wideWidth) {
            // Lifts the fixed width left from the wide arrangement.
            part->widget->setMinimumWidth(0);
            part->widget->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        _layout->addWidget(part->widget, _wide ? part->wideStretch : 0);
    }
}

} // namespace orvel
