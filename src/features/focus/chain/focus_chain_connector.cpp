/*
 * Draws the gap between two neighbouring chains as a small widget of its own. The gap in
 * microseconds is the only input: its text comes from focusChainConnectorLabel, and its sign
 * decides the colour and, on a horizontal axis, the icon. The axis is fixed at construction and
 * selects the fixed dimension, the size hints and one of two painting paths.
 */
#include "features/focus/chain/focus_chain_connector.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/focus/chain/focus_chain_rules.h"
#include "features/shared/document/text_styles.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int kChainConnectorWidth = 72;
constexpr int kChainConnectorRowHeight = 30;
constexpr int kChainConnectorBarLeft = 17;
constexpr int kChainConnectorBarWidth = 2;
constexpr int kChainConnectorTextGap = 12;
constexpr int kChainConnectorLineGap = 6;
constexpr int kChainConnectorIconSize = 14;

} // namespace

FocusChainConnector::FocusChainConnector(SemanticTimelineAxis axis, qint64 gapMicroseconds, QWidget *parent)
    : QWidget(parent), _axis(axis), _gap(gapMicroseconds), _label(focusChainConnectorLabel(gapMicroseconds))
{
    // Only one dimension is fixed; the other is left to the surrounding layout, which is why
    // painting works from the current width() and height().
    if (axis == SemanticTimelineAxis::horizontal)
        setFixedWidth(kChainConnectorWidth);
    else
        setFixedHeight(kChainConnectorRowHeight);
    setAccessibleName(_label);
}

void FocusChainConnector::setGap(qint64 gapMicroseconds)
{
    QString label = focusChainConnectorLabel(gapMicroseconds);
    // The sign is compared besides the text because colour and icon depend on it.
    const bool sameLook = label == _label && (gapMicroseconds < 0) == (_gap < 0);
    // Stored even when nothing is repainted, since isOverlap reads the exact value.
    _gap = gapMicroseconds;
    if (sameLook)
        return;
    _label = std::move(label);
    setAccessibleName(_label);
    update();
}

QColor FocusChainConnector::color() const
{
    return isOverlap() ? OrvelTheme::of(palette()).error() : palette().color(QPalette::Mid);
}

QSize FocusChainConnector::sizeHint() const
{
    if (_axis == SemanticTimelineAxis::horizontal)
        return {kChainConnectorWidth, QFontMetrics(smallBodyFont(font())).height() + kChainConnectorLineGap
                                          + kChainConnectorIconSize};
    // The text starts at 17 + 2 + 12 = 31 px, so a label 50 px wide asks for 81 px.
    return {kChainConnectorBarLeft + kChainConnectorBarWidth + kChainConnectorTextGap
                + QFontMetrics(smallBodyFont(font())).horizontalAdvance(_label),
            kChainConnectorRowHeight};
}

QSize FocusChainConnector::minimumSizeHint() const
{
    // A vertical timeline may squeeze the width down to 0 because the label is elided; the column
    // of a horizontal one keeps its full hint.
    return _axis == SemanticTimelineAxis::horizontal ? sizeHint() : QSize(0, kChainConnectorRowHeight);
}

void FocusChainConnector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = color();
    const QFont font = smallBodyFont(this->font());
    const QFontMetrics metrics(font);
    painter.setFont(font);

    if (_axis == SemanticTimelineAxis::vertical) {
        painter.fillRect(QRect(kChainConnectorBarLeft, 0, kChainConnectorBarWidth, kChainConnectorRowHeight), tone);
        const int left = kChainConnectorBarLeft + kChainConnectorBarWidth + kChainConnectorTextGap;
        painter.setPen(tone);
        // At a width of 100 px the text gets 100 - 31 = 69 px. Below 31 px the difference would be
        // negative, so it is held at 0.
        painter.drawText(QRect(left, 0, std::max(0, width() - left), kChainConnectorRowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(_label, Qt::ElideRight, std::max(0, width() - left)));
        return;
    }

    const int blockHeight = metrics.height() + kChainConnectorLineGap + kChainConnectorIconSize;
    // Centres text, gap and icon as one block: with a text height of 16 the block is 16 + 6 + 14 =
    // 36 px, and in a height of 60 it starts at 12.
    int top = (height() - blockHeight) / 2;
    painter.setPen(tone);
    painter.drawText(QRect(0, top, width(), metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(_label, Qt::ElideRight, width()));
    top += metrics.height() + kChainConnectorLineGap;
    // In the 72 px column the icon starts at (72 - 14) / 2 = 29. The line therefore runs from 0 to
    // 29 and again from 43 to 72, leaving the icon's own 14 px free.
    const int iconLeft = (width() - kChainConnectorIconSize) / 2;
    const int lineY = top + kChainConnectorIconSize / 2;
    painter.fillRect(QRect(0, lineY, iconLeft, 1), tone);
    painter.fillRect(QRect(iconLeft + kChainConnectorIconSize, lineY, width() - iconLeft - kChainConnectorIconSize, 1),
                     tone);
    painter.drawPixmap(iconLeft, top,
                       orvelIconPixmap(isOverlap() ? OrvelIcon::warning : OrvelIcon::forward, tone,
                                       kChainConnectorIconSize));
}

} // namespace orvel
