/*
 * Paints one work time row and turns a click on it into a target. setRow is the single way in: it
 * stores the row and its share, swaps the badge when the score changes and sets the indent as a
 * left margin. The rest is worked out from that state and contentsRect(), top down: name line,
 * badge if there is one, session line, bar. The badge is a child widget, so it is placed again on
 * a new row or a resize.
 */
#include "features/focus/work_time/focus_work_time_bar.h"

#include "ui/theme/orvel_theme.h"
#include "features/focus/work_time/focus_work_time_sections_rules.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/texts/routine_duration_text.h"
#include "features/shared/document/text_styles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvel {
namespace {

constexpr int kWorkTimeBarIndentPerLevel = 22;
constexpr int kWorkTimeBarBottomInset = 12;
constexpr int kWorkTimeBarWarningGap = 5;
constexpr int kWorkTimeBarSessionGap = 3;
constexpr int kWorkTimeBarTrackGap = 7;
constexpr int kWorkTimeBarDenseHeight = 6;
constexpr int kWorkTimeBarHeight = 9;
constexpr int kWorkTimeBarDurationGap = 12;
constexpr qreal kWorkTimeBarTrackRadius = 4;
constexpr qreal kWorkTimeBarTapRadius = 7;
constexpr double kWorkTimeBarTrackOpacity = 0.25;
constexpr double kWorkTimeBarHoverOpacity = 0.05;

} // namespace

FocusWorkTimeBar::FocusWorkTimeBar(FocusOpenTarget onOpenTarget, QWidget *parent)
    : QWidget(parent), _onOpenTarget(std::move(onOpenTarget))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FocusWorkTimeBar::setRow(const WorkTimeRow &row, double fraction)
{
    // Clamped before the comparison, so a fraction of 1.2 given twice counts as unchanged at 1.0.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (_row == row && _fraction == fraction)
        return;
    // Depth and parent set the indent and the fonts, so only they, and a badge that comes or goes,
    // call for a new layout.
    bool reshaped = !_row || _row->depth() != row.depth() || _row->parentKey() != row.parentKey();
    _row = row;
    _fraction = fraction;

    const int score = focusWorkTimeSignal(row).score();
    if (score != _score) {
        const bool hadWarning = _warning != nullptr;
        delete _warning;
        _warning = nullptr;
        if (score >= overtime::kWarningScore) {
            _warning = new OvertimeWarning(OvertimeSignal(score), true, this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            _warning->show();
        }
        _score = score;
        if (hadWarning != (_warning != nullptr))
            reshaped = true;
    }
    if (reshaped) {
        const int indent = row.parentKey() ? static_cast<int>(row.depth()) * kWorkTimeBarIndentPerLevel : 0;
        // A subcategory at depth 2 gets 2 * 22 = 44 px on the left. Drawing, badge and tap area
        // all start from contentsRect(), so the margin moves them together.
        setContentsMargins(indent, 0, 0, kWorkTimeBarBottomInset);
        updateGeometry();
    }
    // Has to follow the margins, since changed margins alone bring no resizeEvent.
    _placeWarning();
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(labelText() + u' ' + durationText());
    update();
}

QString FocusWorkTimeBar::labelText() const { return _row ? _row->name().value_or(_row->label()) : QString(); }

QString FocusWorkTimeBar::durationText() const { return _row ? formatRoutineDuration(_row->seconds()) : QString(); }

QString FocusWorkTimeBar::sessionText() const { return _row ? focusWorkTimeSessionText(*_row) : QString(); }

QColor FocusWorkTimeBar::fillColor() const
{
    // The badge has the same threshold, so the fill leaves the primary colour exactly when a badge
    // shows.
    return _score < overtime::kWarningScore ? OrvelTheme::primary() : overtimeTextColor(*this, _score);
}

bool FocusWorkTimeBar::isDense() const { return _row && _row->parentKey(); }

bool FocusWorkTimeBar::isTappable() const { return _row && focusWorkTimeRowTarget(*_row); }

QRect FocusWorkTimeBar::barRect() const
{
    const QRect content = contentsRect();
    const int top = _sessionTop() + QFontMetrics(_sessionFont()).height() + kWorkTimeBarTrackGap;
    return {content.left(), top, content.width(), isDense() ? kWorkTimeBarDenseHeight : kWorkTimeBarHeight};
}

QSize FocusWorkTimeBar::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // QRect::bottom() is the last pixel row inside, hence the + 1. With a 20 px name line, no
    // badge and a 15 px session line, the bar starts at 20 + 3 + 15 + 7 = 45; 9 px of bar and the
    // margin of 12 make 66.
    return {240 + margins.left(), barRect().bottom() + 1 + margins.bottom()};
}

QSize FocusWorkTimeBar::minimumSizeHint() const { return {contentsMargins().left(), sizeHint().height()}; }

void FocusWorkTimeBar::enterEvent(QEnterEvent *) { update(); }

void FocusWorkTimeBar::leaveEvent(QEvent *) { update(); }

void FocusWorkTimeBar::paintEvent(QPaintEvent *)
{
    if (!_row)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect content = contentsRect();
    const QColor text = palette().color(QPalette::Text);
    if (isTappable() && underMouse()) {
        QColor hover = text;
        hover.setAlphaF(float(kWorkTimeBarHoverOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(content), kWorkTimeBarTapRadius, kWorkTimeBarTapRadius);
    }

    const QFontMetrics labelMetrics(_labelFont());
    const QFontMetrics durationMetrics(_durationFont());
    const QString duration = durationText();
    const int durationWidth = durationMetrics.horizontalAdvance(duration);
    const int lineHeight = std::max(labelMetrics.height(), durationMetrics.height());
    const QRect line(content.left(), content.top(), content.width(), lineHeight);
    painter.setPen(text);
    painter.setFont(_durationFont());
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, duration);
    painter.setFont(_labelFont());
    // The duration keeps its full width and the name gives way: 300 px with a 60 px duration leave
    // it 228. The max stops a very narrow row from giving a negative width.
    const int labelWidth = std::max(0, content.width() - durationWidth - kWorkTimeBarDurationGap);
    painter.drawText(QRect(line.left(), line.top(), labelWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     labelMetrics.elidedText(labelText(), Qt::ElideRight, labelWidth));

    const QFontMetrics sessionMetrics(_sessionFont());
    painter.setFont(_sessionFont());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(QRect(content.left(), _sessionTop(), content.width(), sessionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     sessionMetrics.elidedText(sessionText(), Qt::ElideRight, content.width()));

    const QRectF track(barRect());
    QColor trackColor = palette().color(QPalette::Mid);
    trackColor.setAlphaF(float(kWorkTimeBarTrackOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, kWorkTimeBarTrackRadius, kWorkTimeBarTrackRadius);
    if (_fraction > 0) {
        // The fill keeps the track's rounded ends by being clipped to it.
        QPainterPath clip;
        clip.addRoundedRect(track, kWorkTimeBarTrackRadius, kWorkTimeBarTrackRadius);
        painter.setClipPath(clip);
        painter.setBrush(fillColor());
        painter.drawRect(QRectF(track.left(), track.top(), track.width() * _fraction, track.height()));
    }
}

void FocusWorkTimeBar::mousePressEvent(QMouseEvent *event)
{
    // A tap starts only with the left button inside the contents; other presses go to the base
    // class, which ignores them and so passes them to the parent.
    _pressed = event->button() == Qt::LeftButton && isTappable() && contentsRect().contains(event->position().toPoint());
    if (_pressed)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void FocusWorkTimeBar::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = _pressed && event->button() == Qt::LeftButton
                        && contentsRect().contains(event->position().toPoint());
    _pressed = false;
    if (!tapped) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // _row is set here, as _pressed needs a tappable row and setRow never empties it. The target
    // is looked up afresh because setRow may have put in another row since the press; one without
    // a target opens nothing.
    if (const auto target = focusWorkTimeRowTarget(*_row); target && _onOpenTarget)
        _onOpenTarget(*target);
}

void FocusWorkTimeBar::resizeEvent(QResizeEvent *) { _placeWarning(); }

QFont FocusWorkTimeBar::_labelFont() const { return isDense() ? smallBodyFont(font()) : smallTitleFont(font()); }

QFont FocusWorkTimeBar::_durationFont() const
{
    QFont figure = _labelFont();
    figure.setWeight(QFont::DemiBold);
    return figure;
}

QFont FocusWorkTimeBar::_sessionFont() const { return smallBodyFont(font()); }

int FocusWorkTimeBar::_sessionTop() const
{
    // The name line is as tall as the taller of its two fonts, as in paintEvent; a badge of 18 px
    // adds 5 + 18 = 23 above the session line.
    int top = contentsRect().top()
              + std::max(QFontMetrics(_labelFont()).height(), QFontMetrics(_durationFont()).height());
    if (_warning)
        top += kWorkTimeBarWarningGap + _warning->sizeHint().height();
    return top + kWorkTimeBarSessionGap;
}

void FocusWorkTimeBar::_placeWarning()
{
    if (!_warning)
        return;
    const QRect content = contentsRect();
    // Repeats the sums of _sessionTop for the name line and the gap, so the two have to change
    // together or the badge would run into the session line.
    const int top = content.top() + std::max(QFontMetrics(_labelFont()).height(), QFontMetrics(_durationFont()).height())
                    + kWorkTimeBarWarningGap;
    _warning->setGeometry(QRect(QPoint(content.left(), top), _warning->sizeHint()));
}

} // namespace orvel
