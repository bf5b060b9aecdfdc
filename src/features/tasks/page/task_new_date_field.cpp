/*
 * Paints a button-like date field by hand and turns clicks and keys into the owner's pick and
 * clear callbacks. The field changes its day in setDate alone, so after a pick or a clear the
 * owner must call that for anything to change on screen. The day and the busy flag feed one
 * refresh that updates the clear button, the accessible name and the painting.
 */
#include "features/tasks/page/task_new_date_field.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "core/utils/instant.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/texts/task_texts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kNewDateIconSize = 18;
constexpr int kNewDateInset = 12;
constexpr int kNewDateClearSize = 30;
constexpr int kNewDateRadius = 8;

} // namespace

TaskNewDateField::TaskNewDateField(std::function<void()> onPick, std::function<void()> onClear, QWidget *parent)
    : QWidget(parent), _onPick(std::move(onPick)), _onClear(std::move(onClear)),
      _clear(new OrvelIconButton(OrvelIcon::close, u"Planlanan tarihi kaldır"_s, this, kNewDateClearSize))
{
    setObjectName(u"task-due-date"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(smallBodyFont(font()));
    _clear->setObjectName(u"task-due-date-clear"_s);
    _clear->setFixedSize(kNewDateClearSize, kNewDateClearSize);
    // The callback may be empty, so it is tested before the call. The field does not drop its day
    // here; that waits for the owner's setDate.
    connect(_clear, &QToolButton::clicked, this, [this] {
        if (!_busy && _onClear)
            _onClear();
    });
    _refresh();
}

// Runs neither callback, so the owner can call it from inside them without a loop.
void TaskNewDateField::setDate(std::optional<QDate> day)
{
    _day = day;
    _refresh();
}

void TaskNewDateField::setBusy(bool busy)
{
    _busy = busy;
    _refresh();
}

QString TaskNewDateField::shownText() const
{
    return _day ? formatTaskDueDate(localMidnight(*_day)) : u"Planlanan tarih"_s;
}

void TaskNewDateField::_refresh()
{
    _clear->setVisible(_day.has_value());
    _clear->setEnabled(!_busy);
    setAccessibleName(_day ? u"Planlanan tarih "_s + shownText() : u"Planlanan tarih seç"_s);
    update();
}

void TaskNewDateField::_pick()
{
    if (!_busy && _onPick)
        _onPick();
}

void TaskNewDateField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colors = palette();
    QPainterPath shape;
    // A 1 pixel pen is centred on its path, so the half pixel inset keeps the outline inside the
    // widget and on whole pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kNewDateRadius, kNewDateRadius);
    painter.fillPath(shape, colors.color(QPalette::Base));
    painter.setPen(QPen(hasFocus() ? OrvelTheme::primary() : colors.color(QPalette::Mid), 1));
    painter.drawPath(shape);

    const QColor muted = colors.color(QPalette::PlaceholderText);
    const QColor ink = _busy ? muted : colors.color(QPalette::Text);
    const int middle = height() / 2;
    painter.drawPixmap(QPoint(kNewDateInset, middle - kNewDateIconSize / 2),
                       orvelIconPixmap(OrvelIcon::monthCalendar, _day ? OrvelTheme::primary() : muted, kNewDateIconSize));
    // Room kept at the right: 30 + 6 = 36 for the clear button with a day, 18 + 12 = 30 for the
    // arrow without one.
    const int trailing = _day ? kNewDateClearSize + 6 : kNewDateIconSize + kNewDateInset;
    if (!_day)
        painter.drawPixmap(QPoint(width() - kNewDateInset - kNewDateIconSize, middle - kNewDateIconSize / 2),
                           orvelIconPixmap(OrvelIcon::expandMore, muted, kNewDateIconSize));
    const int left = kNewDateInset + kNewDateIconSize + 8;
    // At a width of 224 the text starts at 38 and gets 224 - 36 - 4 - 38 = 146 with a day, or 152
    // without. The floor of 0 keeps a very narrow field from a negative width.
    const QRect textBox(left, 0, std::max(0, width() - trailing - 4 - left), height());
    painter.setPen(_day ? ink : muted);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(shownText(), Qt::ElideRight, textBox.width()));
}

void TaskNewDateField::mouseReleaseEvent(QMouseEvent *event)
{
    // Moving off the field before letting go cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _pick();
}

void TaskNewDateField::keyPressEvent(QKeyEvent *event)
{
    // Handled keys return at once; the others go to the base class, which lets them reach the
    // parent.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        _pick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TaskNewDateField::resizeEvent(QResizeEvent *)
{
    // The button has no layout, so it is placed at each resize: at 224 by 46 it lands at 188, 8,
    // inside the 36 pixels that paintEvent leaves free.
    _clear->move(width() - 6 - kNewDateClearSize, (height() - kNewDateClearSize) / 2);
}

void TaskNewDateField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

void TaskNewDateField::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TaskNewDateField::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace orvel
