/*
 * Draws a tab and turns mouse input on it into taps, drags and menu actions. The inner box paints
 * the title, tint and underline itself and follows a press until release, reporting through the
 * gesture callbacks. The outer button wraps the box, carries the tab's key and accessible name,
 * and adds the menu whose entries go to the action callback. Activation drives an animated value
 * from 0 to 1 that the painting reads, while hover adds its tint at once.
 */
#include "ui/workspace/workspace_tab_button.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/workspace_tab.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTabMinWidth = 92;
constexpr int kTabMaxWidth = 230;
constexpr int kTabHeight = 34;
constexpr int kTabMenuButtonSize = 24;
constexpr int kTabTitleInset = 12;
constexpr int kTabTitleGap = 4;
constexpr int kTabHighlightMs = 120;
constexpr double kTabActiveTint = 0.14;
constexpr double kTabHoverTint = 0.06;

// Touch and pen input is refused, including mouse events synthesized from it, so it can't start a
// tab drag.
bool pressedByMouse(const QMouseEvent &event)
{
    return event.button() == Qt::LeftButton && event.source() == Qt::MouseEventNotSynthesized &&
           event.pointingDevice() && event.pointingDevice()->type() == QInputDevice::DeviceType::Mouse;
}

} // namespace

WorkspaceTabBox::WorkspaceTabBox(int tabId, const QString &title, Gestures gestures, QWidget *parent)
    : QWidget(parent), _gestures(std::move(gestures)), _title(title)
{
    setObjectName(u"workspace-tab-drag-"_s + QString::number(tabId));
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    // The bottom 2 px are kept for the active line, and the right margin of 4 is the same 4 that
    // the width sums below subtract or add.
    row->setContentsMargins(kTabTitleInset, 0, 4, 2);
    row->setSpacing(4);
    // The stretch keeps the space for the painted title and pushes the menu button, added later,
    // to the right edge.
    row->addStretch(1);
    _highlight.setDuration(kTabHighlightMs);
    _highlight.setStartValue(0.0);
    _highlight.setEndValue(0.0);
    connect(&_highlight, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void WorkspaceTabBox::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    // Read before the end points change, so that a reversed fade goes on from where it is: a tab
    // deactivated at 0.4 fades from 0.4 to 0 instead of jumping to 1 first.
    const double now = _highlight.currentValue().toDouble();
    _highlight.stop();
    _highlight.setStartValue(now);
    _highlight.setEndValue(active ? 1.0 : 0.0);
    if (isVisible()) {
        _highlight.start();
    } else {
        // A hidden tab skips the fade; moving the time to the full duration puts the value at its
        // end.
        _highlight.setCurrentTime(kTabHighlightMs);
        update();
    }
}

QString WorkspaceTabBox::shownTitle() const
{
    // Measured in the font that paints it, so the same title may be cut when active and fit when
    // not.
    return QFontMetrics(_titleFont()).elidedText(_title, Qt::ElideRight, _titleRect().width());
}

QSize WorkspaceTabBox::sizeHint() const
{
    // Measured in the active weight whatever the state, so activating a tab doesn't change its
    // preferred width.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    // Rounded up, so that a title that fits is never cut by a fraction of a pixel.
    const int text = int(std::ceil(QFontMetricsF(bold).horizontalAdvance(_title))) + 1;
    // The fixed parts come to 44. An advance of 60.3 gives a text width of 62 and a tab of 106; a
    // text width of 201 gives 245, which is cut to 230.
    const int width = kTabTitleInset + text + kTabTitleGap + kTabMenuButtonSize + 4;
    return {std::clamp(width, kTabMinWidth, kTabMaxWidth), kTabHeight};
}

// The title is drawn here rather than by a label, so that its weight follows the state alone.
QFont WorkspaceTabBox::_titleFont() const
{
    QFont title = font();
    title.setWeight(_active ? QFont::DemiBold : QFont::Normal);
    return title;
}

QRect WorkspaceTabBox::_titleRect() const
{
    // Takes off the same 44 that sizeHint adds, so a tab 106 wide leaves 62 for the title. The
    // lower bound of 0 avoids a negative width in a very narrow box.
    return QRect(kTabTitleInset, 0, std::max(0, width() - kTabTitleInset - kTabTitleGap - kTabMenuButtonSize - 4),
                 height() - 2);
}

void WorkspaceTabBox::paintEvent(QPaintEvent *)
{
    const double active = _highlight.currentValue().toDouble();
    const QColor background = palette().color(QPalette::Window);
    const QColor primary = OrvelTheme::primary();
    // The tints add up: a fully active tab under the pointer mixes in 0.14 + 0.06 = 0.20 of the
    // primary colour, and one halfway through its fade without hover 0.07.
    const double tint = kTabActiveTint * active + (_hovered ? kTabHoverTint : 0.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    if (tint > 0)
        painter.fillPath(shape, mixColors(background, primary, std::min(tint, 1.0)));
    if (active > 0) {
        QColor line = primary;
        line.setAlphaF(float(active));
        painter.fillRect(QRectF(6, height() - 2, width() - 12, 2), line);
    }
    painter.setFont(_titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(_titleRect(), Qt::AlignVCenter | Qt::AlignLeft, shownTitle());
}

void WorkspaceTabBox::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void WorkspaceTabBox::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void WorkspaceTabBox::mousePressEvent(QMouseEvent *event)
{
    // Only the primary button of a mouse starts a gesture; anything else leaves it alone.
    if (!pressedByMouse(*event)) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _dragging = false;
    // Global coordinates keep the distance right even if the box moves under the pointer.
    _pressAt = event->globalPosition();
    event->accept();
}

void WorkspaceTabBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF at = event->globalPosition();
    if (!_dragging) {
        // The distance is the sum of both axes: with a threshold of 10, a move of 6 across and 4
        // down starts the drag.
        if ((at - _pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        _dragging = true;
        // The move that crosses the threshold reports just the start; updates begin with the next
        // one.
        if (_gestures.dragStart)
            _gestures.dragStart(at);
        return;
    }
    if (_gestures.dragUpdate)
        _gestures.dragUpdate(at);
}

void WorkspaceTabBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Both flags are cleared before a callback runs, so whatever it triggers finds the gesture
    // already over.
    const bool dragged = std::exchange(_dragging, false);
    _pressed = false;
    // A drag finishes wherever the button is released. A tap needs the release inside the box, so
    // a short slide off its edge does nothing.
    if (dragged) {
        if (_gestures.dragFinish)
            _gestures.dragFinish();
    } else if (rect().contains(event->position().toPoint()) && _gestures.tap) {
        _gestures.tap();
    }
}

// Reads the id, title and key during construction and keeps no reference to the tab.
WorkspaceTabButton::WorkspaceTabButton(const WorkspaceTab &tab, WorkspaceTabBox::Gestures gestures,
                                       std::function<void(WorkspaceTabAction)> onAction, QWidget *parent)
    : QWidget(parent), _box(new WorkspaceTabBox(tab.id(), tab.title(), std::move(gestures), this))
{
    auto *menu = new QMenu(this);
    setObjectName(tab.key());
    setToolTip(tab.title());
    setAccessibleName(tab.title());
    setMinimumWidth(kTabMinWidth);
    setMaximumWidth(kTabMaxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *move = menu->addAction(u"Diğer bölmeye taşı"_s);
    auto *detach = menu->addAction(u"Yeni pencerede aç"_s);
    detach->setEnabled(false); // there are no secondary windows
    menu->addSeparator();
    auto *close = menu->addAction(u"Sekmeyi kapat"_s);
    // Makes one handler per menu entry, each with its own copy of the callback and its action
    // bound in; an empty callback is skipped.
    const auto act = [onAction](WorkspaceTabAction action) {
        return [onAction, action] {
            if (onAction)
                onAction(action);
        };
    };
    connect(move, &QAction::triggered, this, act(WorkspaceTabAction::move));
    connect(detach, &QAction::triggered, this, act(WorkspaceTabAction::detach));
    connect(close, &QAction::triggered, this, act(WorkspaceTabAction::close));

    auto *menuButton = new OrvelIconButton(OrvelIcon::more, u"Sekme işlemleri"_s, _box, kTabMenuButtonSize);
    menuButton->setObjectName(u"workspace-tab-menu-"_s + QString::number(tab.id()));
    menuButton->setFixedSize(kTabMenuButtonSize, kTabMenuButtonSize);
    menuButton->setMenu(menu);
    // Opens the menu on press, without the delay of a button that also has a click action.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(u"QToolButton { border: none; background: transparent; padding: 0; }"
                              " QToolButton::menu-indicator { image: none; width: 0; }"_s);
    // The cast holds because the box's constructor installs a QHBoxLayout; changing that layout's
    // type means changing this line too.
    static_cast<QHBoxLayout *>(_box->layout())->addWidget(menuButton);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_box);
}

} // namespace orvel
