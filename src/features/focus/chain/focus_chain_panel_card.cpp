/*
 * Boils a chain down to a handful of texts and an icon, and paints them as a card of three lines.
 * The texts are worked out on construction and in setChain, and painting reads only these, so
 * comparing them is enough to decide on a repaint. Selection is fixed for a card's life: a change
 * comes as a new card that is told the earlier state and animates its tint from there. sizeHint
 * and paintEvent add up the same heights and gaps and have to be changed together.
 */
#include "features/focus/chain/focus_chain_panel_card.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/kind_icons.h"
#include "features/focus/chain/focus_chain_panel_segment.h"
#include "features/focus/chain/focus_chain_rules.h"
#include "features/shared/document/text_styles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kChainCardInset = 11; // 10 px inside the 1 px border
constexpr int kChainCardLineGap = 6;
constexpr int kChainCardSubtitleGap = 3;
constexpr int kChainCardIconSize = 16;
constexpr int kChainCardIconGap = 7;
constexpr int kChainCardDurationGap = 8;
constexpr qreal kChainCardRadius = 10;
constexpr double kChainCardSelectedTint = 0.09;
constexpr double kChainCardHoverOpacity = 0.04;
constexpr int kChainCardTintMilliseconds = 160;

} // namespace

// A chain without segments still gets its clock and duration; title and subtitle stay empty and
// the icon keeps its default.
FocusChainCardTexts focusChainCardTexts(const FocusChain &chain)
{
    FocusChainCardTexts texts;
    texts.clock = focusChainClock(chain.start()) + u"–"_s + focusChainClock(chain.end());
    texts.duration = focusChainDuration(chain.trackedSeconds());
    if (!chain.segments().empty()) {
        const FocusChainSegment &first = chain.segments().front();
        texts.title = first.title();
        texts.subtitle = first.contextLabel();
        texts.icon = iconOf(first.kind());
    }
    return texts;
}

FocusChainSummaryCard::FocusChainSummaryCard(const FocusChain &chain, bool selected, bool wasSelected,
                                             std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent), _texts(focusChainCardTexts(chain)), _selected(selected), _tint(wasSelected ? 1 : 0),
      _onOpen(std::move(onOpen))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (_onOpen)
        setCursor(Qt::PointingHandCursor);
    setAccessibleName(_texts.clock + u' ' + _texts.duration + u' ' + _texts.title);
    // Only a card whose state differs from the one before it gets an animation; otherwise the tint
    // already stands at its final value.
    if (selected != wasSelected) {
        _tintAnimation = new QVariantAnimation(this);
        _tintAnimation->setDuration(kChainCardTintMilliseconds);
        // Both ends are doubles, as QVariantAnimation interpolates only between values of the same
        // type.
        _tintAnimation->setStartValue(_tint);
        _tintAnimation->setEndValue(selected ? 1.0 : 0.0);
        connect(_tintAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _tint = value.toDouble();
            update();
        });
        _tintAnimation->start();
    }
}

// Durations from a minute up show no seconds, so most ticks end at the comparison: 725 and 726
// tracked seconds both give "12 dk".
void FocusChainSummaryCard::setChain(const FocusChain &chain)
{
    FocusChainCardTexts texts = focusChainCardTexts(chain);
    if (texts == _texts)
        return;
    _texts = std::move(texts);
    setAccessibleName(_texts.clock + u' ' + _texts.duration + u' ' + _texts.title);
    update();
}

QSize FocusChainSummaryCard::sizeHint() const
{
    // Follows paintEvent from top to bottom. With fonts 16, 16 and 14 px high for clock, title and
    // subtitle this is 22 + 16 + 6 + 16 + 3 + 14 = 77 px. The vertical size policy is fixed, so
    // the card gets this height from a layout.
    const int height = 2 * kChainCardInset + QFontMetrics(_clockFont()).height() + kChainCardLineGap
                       + std::max(kChainCardIconSize, QFontMetrics(_titleFont()).height()) + kChainCardSubtitleGap
                       + QFontMetrics(_subtitleFont()).height();
    return {250, height};
}

QSize FocusChainSummaryCard::minimumSizeHint() const { return {2 * kChainCardInset, sizeHint().height()}; }

void FocusChainSummaryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor surface = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    const QColor primary = OrvelTheme::primary();
    // A 1 px pen is centred on its path, so half a pixel inwards puts the border on whole pixels
    // and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(mixColors(palette().color(QPalette::Mid), primary, _tint), 1));
    // The tint scales the accent's share of the fill: 0.09 when selected, 0.045 halfway through
    // the fade, none at 0. The border goes the whole way to the accent colour.
    painter.setBrush(mixColors(surface, primary, kChainCardSelectedTint * _tint));
    painter.drawRoundedRect(box, kChainCardRadius, kChainCardRadius);
    if (_onOpen && underMouse()) {
        QColor hover = text;
        hover.setAlphaF(float(kChainCardHoverOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(box, kChainCardRadius, kChainCardRadius);
    }

    const QRect content = rect().adjusted(kChainCardInset, kChainCardInset, -kChainCardInset, -kChainCardInset);
    const QFontMetrics clockMetrics(_clockFont());
    const QFontMetrics titleMetrics(_titleFont());
    const QFontMetrics subtitleMetrics(_subtitleFont());

    int top = content.top();
    const QRect firstLine(content.left(), top, content.width(), clockMetrics.height());
    painter.setFont(_titleFont());
    painter.setPen(text);
    painter.drawText(firstLine, Qt::AlignRight | Qt::AlignVCenter, _texts.duration);
    // The duration is never shortened; the clock gives way to it. A 250 px wide card has 228 px of
    // content, so a 50 px duration leaves 228 - 50 - 8 = 170 px for the clock. On a very narrow
    // card the width stops at 0.
    const int clockWidth = std::max(0, content.width() - titleMetrics.horizontalAdvance(_texts.duration)
                                           - kChainCardDurationGap);
    painter.setFont(_clockFont());
    painter.setPen(primary);
    painter.drawText(QRect(firstLine.left(), top, clockWidth, firstLine.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     clockMetrics.elidedText(_texts.clock, Qt::ElideRight, clockWidth));
    top += firstLine.height() + kChainCardLineGap;

    // The line is as high as the taller of icon and title, and the icon is centred in it: 2 px
    // down in a 20 px line.
    const int secondHeight = std::max(kChainCardIconSize, titleMetrics.height());
    const QColor muted = palette().color(QPalette::PlaceholderText);
    painter.drawPixmap(content.left(), top + (secondHeight - kChainCardIconSize) / 2,
                       orvelIconPixmap(_texts.icon, muted, kChainCardIconSize));
    const int titleLeft = content.left() + kChainCardIconSize + kChainCardIconGap;
    // QRect::right() is one less than left plus width, hence the + 1. At 250 px the title starts
    // at 34 and gets 239 - 34 = 205 px.
    const int titleWidth = std::max(0, content.right() + 1 - titleLeft);
    painter.setFont(_titleFont());
    painter.setPen(text);
    painter.drawText(QRect(titleLeft, top, titleWidth, secondHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(_texts.title, Qt::ElideRight, titleWidth));
    top += secondHeight + kChainCardSubtitleGap;

    painter.setFont(_subtitleFont());
    painter.setPen(muted);
    painter.drawText(QRect(content.left(), top, content.width(), subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(_texts.subtitle, Qt::ElideRight, content.width()));
}

void FocusChainSummaryCard::mousePressEvent(QMouseEvent *event)
{
    _pressed = _onOpen && event->button() == Qt::LeftButton;
    if (_pressed)
        event->accept();
    else
        QWidget::mousePressEvent(event); // on to the timeline's button
}

// Acts only on a press that this card took. Letting go outside the card drops the click, and so
// does the release of another button.
void FocusChainSummaryCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the action runs, and the call to _onOpen comes last, so no member is touched
    // after it.
    _pressed = false;
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _onOpen();
}

// The hover wash depends on underMouse() at the time of painting, so entering and leaving each
// have to ask for a repaint.
void FocusChainSummaryCard::enterEvent(QEnterEvent *) { update(); }

void FocusChainSummaryCard::leaveEvent(QEvent *) { update(); }

// The fonts are derived from the widget's current font on each call, so measuring and painting
// follow a font change together.
QFont FocusChainSummaryCard::_clockFont() const
{
    QFont clock = smallTitleFont(font());
    clock.setWeight(QFont::ExtraBold);
    return clock;
}

QFont FocusChainSummaryCard::_titleFont() const { return smallTitleFont(font()); }

QFont FocusChainSummaryCard::_subtitleFont() const { return smallBodyFont(font()); }

} // namespace orvel
