/*
 * Paints a sidebar entry by hand on top of QAbstractButton, which supplies the press handling, the
 * Space key and the clicked signal. Mouse and keyboard both end in clicked, which calls onTap. An
 * entry does not select itself: its highlight changes only when its owner calls setSelected.
 */
#include "app/shell/sidebar_item.h"

#include "ui/theme/orvel_theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvel {
namespace {

constexpr int kHeight = 36;
constexpr int kDenseHeight = 32;
constexpr int kIconSize = 20;
constexpr int kInset = 12;
constexpr int kIconGap = 12;
constexpr double kSelectedTint = 0.16;
constexpr double kSidebarItemHoverTint = 0.07;

} // namespace

SidebarItem::SidebarItem(bool compact, bool dense, OrvelIcon icon, const QString &label, bool selected,
                         std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), _compact(compact), _dense(dense), _icon(icon), _selected(selected)
{
    setText(label);
    setAccessibleName(label);
    // A compact entry does not paint its label, so the tool tip is where a mouse user can read it.
    if (compact)
        setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    // The Tab key reaches the entry, but a click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the entry when the mouse enters or leaves, which the underMouse test in
    // paintEvent needs.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void SidebarItem::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    update();
}

QSize SidebarItem::sizeHint() const
{
    const int height = _dense ? kDenseHeight : kHeight;
    if (_compact)
        return {height, height};
    // A label 60 px wide gives 12 + 20 + 12 + 60 + 12 = 116.
    return {kInset + kIconSize + kIconGap + QFontMetrics(_labelFont()).horizontalAdvance(text()) + kInset, height};
}

QFont SidebarItem::_labelFont() const
{
    QFont label = font();
    label.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
    return label;
}

void SidebarItem::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, so that one is let through; with Ctrl,
    // Shift or another modifier the key goes to the base class.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier)) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    click();
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    const QColor surface = palette().color(QPalette::Base);
    const QColor primary = OrvelTheme::primary();
    // The selected entry in the accent as text: the amber itself would not read on the light theme.
    const QColor foreground = _selected ? OrvelTheme::of(palette()).asText(primary) : palette().color(QPalette::WindowText);
    const bool highlighted = underMouse() || hasFocus() || isDown();
    // The two tints add up: a selected entry under the mouse gets 0.16 + 0.07 = 0.23, a plain one
    // at rest gets 0 and no background.
    const double tint = (_selected ? kSelectedTint : 0.0) + (highlighted ? kSidebarItemHoverTint : 0.0);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (tint > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, mixColors(surface, primary, tint));
    }
    const qreal iconTop = (height() - kIconSize) / 2.0;
    const qreal iconLeft = _compact ? (width() - kIconSize) / 2.0 : kInset;
    painter.drawPixmap(QPointF(iconLeft, iconTop), orvelIconPixmap(_icon, foreground, kIconSize));
    if (_compact)
        return;
    // The label starts at x = 44 and stops 12 px before the right edge: an entry 200 px wide
    // leaves it 144. The lower bound of 0 covers an entry narrower than its insets.
    const QRect label(kInset + kIconSize + kIconGap, 0, std::max(0, width() - kInset * 2 - kIconSize - kIconGap), height());
    const QFont font = _labelFont();
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, label.width()));
}

} // namespace orvel
