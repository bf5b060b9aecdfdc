/*
 * Flows items into lines with one routine, _arrange, which either places them or only measures the
 * height they need at a given width. heightForWidth and setGeometry share it, so the measured
 * height and the placement follow the same line breaks. The layout owns the items it holds until
 * takeAt hands one back.
 */
#include "features/shared/widgets/chip_flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace orvel {

ChipFlowLayout::ChipFlowLayout(QWidget *parent, int spacing, int lineSpacing)
    : QLayout(parent), _spacing(spacing), _lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ChipFlowLayout::~ChipFlowLayout()
{
    for (QLayoutItem *item : _items)
        delete item;
}

QLayoutItem *ChipFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? _items[std::size_t(index)] : nullptr;
}

QLayoutItem *ChipFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = _items[std::size_t(index)];
    _items.erase(_items.begin() + index);
    return item;
}

void ChipFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _arrange(rect, true);
}

QSize ChipFlowLayout::sizeHint() const
{
    QSize size;
    for (QLayoutItem *item : _items) {
        const QSize hint = item->sizeHint();
        // Spacing is added only once some width has been counted, so none leads the line.
        size.rwidth() += hint.width() + (size.width() > 0 ? _spacing : 0);
        size.setHeight(std::max(size.height(), hint.height()));
    }
    return size;
}

QSize ChipFlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int ChipFlowLayout::_arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The first item of a line never wraps, even when too wide. At width 100 with spacing 6,
        // three 40 px chips start at 0, 46 and, since 92 + 40 exceeds 100, at 0 on the next line.
        if (x > rect.x() && x + hint.width() > rect.x() + rect.width()) {
            x = rect.x();
            y += lineHeight + _lineSpacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), QSize(std::min(hint.width(), rect.width()), hint.height())));
        x += hint.width() + _spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

} // namespace orvel
