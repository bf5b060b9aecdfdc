/*
 * Draws a routine's daily progress as squares in week columns on a single canvas, where days can
 * be hovered and clicked. New inputs go through setInputs, which turns each shown day's completion
 * ratio into a stored level; painting reads those levels, so setInputs must run before the first
 * paint. Drawing and hit-testing ask the same grid object, which keeps squares and clickable areas
 * aligned. Pointer moves update the hovered day and restart a timer that shows the tooltip once
 * the pointer rests. The outer widget sets the weekday names beside the canvas and scrolls to the
 * newest weeks.
 */
#include "features/routines/card/routine_heatmap.h"

#include "ui/theme/orvel_theme.h"
#include "core/utils/date_key.h"
#include "core/utils/instant.h"
#include "features/routines/routine_labels.h"
#include "features/shared/texts/planner_date_text.h"
#include "features/shared/widgets/weekday_chips.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <set>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kToolTipDelay = 250ms;
constexpr double kRoutineHeatmapCornerRadius = 2;
constexpr double kSelectedStroke = 2.2;
constexpr double kTodayStroke = 1.6;
constexpr double kEmptyOpacity = 0.3;
// Indexed by the level from routineHeatmapLevel, so a new level needs an entry here. Entry 0 is
// not used for drawing: level 0 is painted in the empty colour instead.
constexpr double kLevelOpacity[] = {0, 0.24, 0.45, 0.68, 0.95};
constexpr int kWeekdayColumnWidth = 24;

// A day without an entry reads as 0; the lookup never adds one.
qint64 valueOn(const std::map<QString, qint64> &byDay, const QString &key)
{
    const auto found = byDay.find(key);
    return found == byDay.end() ? 0 : found->second;
}

// Adds to `changed` the keys whose value differs between the two maps, a missing key reading as 0.
void addChangedKeys(const std::map<QString, qint64> &before, const std::map<QString, qint64> &after,
                    std::set<QString> &changed)
{
    // Two passes are needed. With before {A: 2} and after {B: 1}, this one finds A, which changed
    // or went away, and the second finds B, which is new. The set absorbs keys found twice.
    for (const auto &[key, value] : before)
        if (valueOn(after, key) != value)
            changed.insert(key);
    for (const auto &[key, value] : after)
        if (valueOn(before, key) != value)
            changed.insert(key);
}

// The weekday names beside the squares, painted by one widget rather than a label each: a page
// holds a heatmap per card.
class HeatmapWeekdayColumn : public QWidget {
public:
    HeatmapWeekdayColumn()
    {
        setFixedSize(kWeekdayColumnWidth, RoutineHeatmapGrid::kHeight);
        QFont tiny = font();
        tiny.setPixelSize(9);
        setFont(tiny);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        // Day 1 is the top row, the grid's Monday. Each text box reaches 1 px above and below its
        // square, which leaves the small font a little more room while staying centred on the row.
        for (int day = 1; day <= 7; ++day)
            painter.drawText(QRect(0, (day - 1) * RoutineHeatmapGrid::kPitch - 1, kWeekdayColumnWidth,
                                   RoutineHeatmapGrid::kSquare + 2),
                             Qt::AlignLeft | Qt::AlignVCenter, weekdayShortName(day));
    }
};

} // namespace

RoutineHeatmapCanvas::RoutineHeatmapCanvas(std::function<void(const QDate &)> onSelect, QWidget *parent)
    : QWidget(parent), _onSelect(std::move(onSelect))
{
    setObjectName(u"routine-heatmap-canvas"_s);
    // Without tracking, move events arrive only while a button is held, and hovering would do
    // nothing.
    setMouseTracking(true);
    setFixedHeight(RoutineHeatmapGrid::kHeight);
    _toolTipDelay.setSingleShot(true);
    _toolTipDelay.setInterval(kToolTipDelay);
    connect(&_toolTipDelay, &QTimer::timeout, this, [this] { _showToolTip(); });
}

// A new routine or range rebuilds the grid and every level. When only the selected day differs, no
// level changes and the final repaint moves the outline.
void RoutineHeatmapCanvas::setInputs(RoutineHeatmapInputs inputs)
{
    // The check for empty levels lets the first call through even when its inputs equal the
    // default ones; otherwise the grid would never be filled.
    if (inputs == _inputs && !_levels.empty())
        return;
    // Over the same days and routine, only the days whose figures changed get a new level: a
    // repetition recomputes one square, not the year.
    const bool sameDays = !_levels.empty() && inputs.start == _inputs.start && inputs.end == _inputs.end
                          && inputs.routine == _inputs.routine;
    std::set<QString> changed;
    if (sameDays) {
        addChangedKeys(_inputs.counts, inputs.counts, changed);
        addChangedKeys(_inputs.seconds, inputs.seconds, changed);
    }
    // The old and new figures have to be compared before this move, and the levels computed after
    // it, because _levelOn reads _inputs.
    _inputs = std::move(inputs);
    if (sameDays) {
        for (const QString &key : changed) {
            const QDate day = QDate::fromString(key, Qt::ISODate);
            // The maps may hold days outside the range. Those, and keys that don't parse as ISO
            // dates, are skipped here, which keeps the index inside _levels.
            if (_grid.shows(day))
                _levels[std::size_t(_grid.gridStart().daysTo(day))] = _levelOn(day);
        }
    } else {
        _grid = RoutineHeatmapGrid(_inputs.start, _inputs.end);
        // Cells start at -1 and only shown days get a level. If the range starts on a Wednesday,
        // the first column's Monday and Tuesday stay -1 and are not drawn.
        _levels.assign(std::size_t(_grid.weeks() * 7), -1);
        for (int column = 0; column < _grid.weeks(); ++column) {
            for (int row = 0; row < 7; ++row) {
                const QDate day = _grid.dayAt(column, row);
                if (_grid.shows(day))
                    _levels[std::size_t(column * 7 + row)] = _levelOn(day);
            }
        }
        setFixedWidth(_grid.width());
    }
    // The hovered day's figures may have changed even though the pointer has not moved.
    setToolTip(toolTipText());
    update();
}

int RoutineHeatmapCanvas::_levelOn(const QDate &day) const
{
    const QString key = dateKey(day);
    // The seconds go before the completions. Both are qint64, so swapping them would still
    // compile.
    return routineHeatmapLevel(_inputs.routine.completionRatioFor(localMidnight(day), valueOn(_inputs.seconds, key),
                                                                  valueOn(_inputs.counts, key)));
}

int RoutineHeatmapCanvas::levelOf(const QDate &day) const
{
    if (!_grid.shows(day))
        return -1;
    // Cells are stored column by column, seven days each: a day's index is its distance from the grid's start.
    return _levels[std::size_t(_grid.gridStart().daysTo(day))];
}

QString RoutineHeatmapCanvas::toolTipText() const
{
    if (!_hovered)
        return u"Günlük rutin ilerlemesi"_s;
    const QString key = dateKey(*_hovered);
    return formatDate(*_hovered) + u": "_s
           + routineCompletionProgressLabel(_inputs.routine, localMidnight(*_hovered), valueOn(_inputs.seconds, key),
                                            valueOn(_inputs.counts, key));
}

QSize RoutineHeatmapCanvas::sizeHint() const { return {_grid.width(), RoutineHeatmapGrid::kHeight}; }

void RoutineHeatmapCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OrvelTheme &theme = OrvelTheme::of(palette());
    // Falls back to the text colour when the theme has no outline colour.
    QColor empty = theme.colors().outline.isValid() ? theme.colors().outline : palette().color(QPalette::WindowText);
    empty.setAlphaF(kEmptyOpacity);
    const QColor primary = OrvelTheme::primary();
    for (int column = 0; column < _grid.weeks(); ++column) {
        for (int row = 0; row < 7; ++row) {
            const int level = _levels[std::size_t(column * 7 + row)];
            if (level < 0)
                continue;
            QColor fill = primary;
            if (level == 0)
                fill = empty;
            else
                fill.setAlphaF(kLevelOpacity[level]);
            const QRectF square = _grid.squareOf(column, row);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(square, kRoutineHeatmapCornerRadius, kRoutineHeatmapCornerRadius);
            const QDate day = _grid.dayAt(column, row);
            // The selected day is tested first, so when it is also the last day it gets the 2.2
            // stroke, not the 1.6 one.
            const double stroke = day == _inputs.selected ? kSelectedStroke : day == _inputs.end ? kTodayStroke : 0;
            if (stroke > 0) {
                painter.setPen(QPen(primary, stroke));
                painter.setBrush(Qt::NoBrush);
                // A pen is centred on its path, so moving the path out by half the stroke leaves
                // the fill uncovered. A 2.2 stroke moves it 1.1 and covers 2.2 px of the 3 px gap,
                // short of the next square.
                const double grow = stroke / 2;
                painter.drawRoundedRect(square.adjusted(-grow, -grow, grow, grow), kRoutineHeatmapCornerRadius + grow,
                                        kRoutineHeatmapCornerRadius + grow);
            }
        }
    }
}

// Does nothing while the pointer stays within one day. A tooltip already on screen follows to the
// new day at once, without the delay.
void RoutineHeatmapCanvas::_hover(std::optional<QDate> day)
{
    if (day == _hovered)
        return;
    _hovered = day;
    setToolTip(toolTipText());
    if (QToolTip::isVisible())
        _showToolTip();
}

void RoutineHeatmapCanvas::_showToolTip()
{
    QToolTip::showText(mapToGlobal(_pointer + QPoint(12, 16)), toolTipText(), this);
}

void RoutineHeatmapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Must be stored before _hover, which may show the tooltip at this position.
    _pointer = event->position().toPoint();
    _hover(_grid.dayUnder(_pointer));
    // Starting a running timer restarts it, so it fires only after 250 ms without a move.
    _toolTipDelay.start();
    QWidget::mouseMoveEvent(event);
}

void RoutineHeatmapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Uses the position of the release itself, not the hovered day. Gaps and empty cells give
        // no day, and an empty callback is ignored.
        if (const std::optional<QDate> day = _grid.dayUnder(event->position().toPoint()); day && _onSelect)
            _onSelect(*day);
    }
    QWidget::mouseReleaseEvent(event);
}

void RoutineHeatmapCanvas::leaveEvent(QEvent *event)
{
    // A pending delay would otherwise show the tooltip after the pointer has left.
    _toolTipDelay.stop();
    // Clearing the hover can show the tooltip again if it is visible, so hiding it has to come
    // after.
    _hover(std::nullopt);
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

bool RoutineHeatmapCanvas::event(QEvent *event)
{
    // The tooltip keeps its own delay instead of the platform's.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}

void RoutineHeatmapCanvas::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

RoutineHeatmap::RoutineHeatmap(std::function<void(const QDate &)> onSelect, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"routine-heatmap"_s);
    auto *labels = new HeatmapWeekdayColumn;
    _canvas = new RoutineHeatmapCanvas(std::move(onSelect));
    _scroll = new QScrollArea;
    _scroll->setObjectName(u"routine-heatmap-scroll"_s);
    // The scroll area takes ownership of the canvas and leaves it at the fixed size it sets for
    // itself.
    _scroll->setWidget(_canvas);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the scroll bar is kept even when it is hidden, so the height stays the same and the
    // bar doesn't cover the Sunday row.
    _scroll->setFixedHeight(RoutineHeatmapGrid::kHeight + _scroll->horizontalScrollBar()->sizeHint().height() + 4);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(labels, 0, Qt::AlignTop);
    row->addWidget(_scroll, 1);
}

void RoutineHeatmap::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show scrolls; later ones keep the position the user left.
    if (_scrolledToEnd)
        return;
    _scrolledToEnd = true;
    // After the first frame, when the scroll range is known.
    QTimer::singleShot(0, this, [this] {
        QScrollBar *bar = _scroll->horizontalScrollBar();
        bar->setValue(bar->maximum());
    });
}

} // namespace orvel
