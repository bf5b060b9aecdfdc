/*
 * Builds the pieces the weekly goal cards share: a thin bar, a framed notice and a label that does
 * its own wrapping. The bar takes two steps: weeklyGoalBar fixes the integer range that
 * setWeeklyGoalBar scales a ratio to. The notice reads its box colours on each paint, but hands
 * its text and button theirs when built and after a palette change. The label's height and drawing
 * both go through weeklyGoalTwoLines, so they agree at the same width.
 */
#include "features/focus/goals/weekly_goal_section_parts.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/meaning_text_color.h"
#include "ui/widgets/measured_label.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/thin_progress_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// QProgressBar holds whole numbers, so a ratio is kept in thousandths: 0.4567 becomes 457.
constexpr int kWeeklyGoalBarSteps = 1000;
constexpr int kWeeklyGoalBarHeight = 6;
constexpr qreal kWeeklyNoticeRadius = 10;
constexpr double kWeeklyNoticeTint = 0.08;
constexpr int kWeeklyLineCount = 2;

} // namespace

void setWeeklyGoalTextColor(QWidget &widget, const QColor &color) { setMeaningTextColor(widget, color); }

QColor weeklyGoalSecondaryColor(const OrvelTheme &theme)
{
    return mixColors(theme.colors().mutedText, OrvelTheme::primary(), 0.45);
}

// The bar has no parent yet: the caller has to put it in a layout or under a widget, which then
// owns it.
QProgressBar *weeklyGoalBar(const QString &key)
{
    auto *bar = new ThinProgressBar;
    bar->setObjectName(key);
    bar->setFixedHeight(kWeeklyGoalBarHeight);
    bar->setRange(0, kWeeklyGoalBarSteps);
    return bar;
}

// Expects a bar with the range set by weeklyGoalBar. The clamp turns a ratio past the goal, such
// as 1.3, into a full bar of 1000; QProgressBar would ignore a value outside its range.
void setWeeklyGoalBar(QProgressBar &bar, double ratio, const QColor &color)
{
    bar.setValue(static_cast<int>(std::lround(std::clamp(ratio, 0.0, 1.0) * kWeeklyGoalBarSteps)));
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Highlight, color);
    bar.setPalette(palette);
}

WeeklyGoalDebtNotice::WeeklyGoalDebtNotice(const QString &key, const QString &clearKey, std::function<void()> clear,
                                           QWidget *parent)
    : QFrame(parent), _text(new MeasuredLabel)
{
    setObjectName(key);
    _text->setObjectName(key + u"-text"_s);
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    QFont bold = _text->font();
    bold.setWeight(QFont::Bold);
    _text->setFont(bold);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, clear ? 6 : 12, 8);
    row->setSpacing(8);
    row->addWidget(_text, 1);
    if (clear) {
        auto *button = new OrvelIconButton(OrvelIcon::restart, u"Çalışma borcunu temizle"_s);
        button->setObjectName(clearKey);
        button->setStyleSheet(u"QToolButton { border: none; background: transparent; padding: 2px; }"_s);
        // `clear` is moved away here, so the margin and the branch above have to test it first.
        connect(button, &QToolButton::clicked, this, std::move(clear));
        row->addWidget(button, 0, Qt::AlignVCenter);
        _clear = button;
    }
    _paintColours();
}

void WeeklyGoalDebtNotice::setText(const QString &text) { _text->setText(text); }

void WeeklyGoalDebtNotice::paintEvent(QPaintEvent *)
{
    const QColor error = OrvelTheme::of(palette()).error();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(error, 1));
    painter.setBrush(mixColors(palette().color(QPalette::Base), error, kWeeklyNoticeTint));
    // The half-pixel inset keeps the 1 px border whole: its line is centred on the rectangle's
    // edge and would otherwise be half cut off by the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kWeeklyNoticeRadius, kWeeklyNoticeRadius);
}

void WeeklyGoalDebtNotice::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // Only the children's palettes are set in answer, not this widget's own, so the handler does
    // not set itself off again.
    if (event->type() == QEvent::PaletteChange)
        _paintColours();
}

void WeeklyGoalDebtNotice::_paintColours()
{
    const QColor error = OrvelTheme::of(palette()).error();
    setWeeklyGoalTextColor(*_text, error);
    if (_clear) {
        QPalette palette = _clear->palette();
        palette.setColor(QPalette::ButtonText, error);
        _clear->setPalette(palette);
    }
}

QStringList weeklyGoalTwoLines(const QString &text, const QFont &font, int width)
{
    if (text.isEmpty() || width <= 0)
        return {};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    // Only the first line is laid out here, as the limit is 2 - 1. If "Deep work" fills it in
    // "Deep work on the thesis", "on the thesis" is left for the elided line.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < kWeeklyLineCount - 1;
         line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    const QString rest = text.mid(consumed).trimmed();
    if (!rest.isEmpty())
        lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    return lines;
}

WeeklyGoalTwoLineLabel::WeeklyGoalTwoLineLabel(const QString &key, QWidget *parent) : QWidget(parent)
{
    setObjectName(key);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WeeklyGoalTwoLineLabel::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    // The new text may need another number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

QStringList WeeklyGoalTwoLineLabel::displayedLines() const { return weeklyGoalTwoLines(_text, font(), width()); }

int WeeklyGoalTwoLineLabel::heightForWidth(int width) const
{
    // An empty text or a width of 0 gives no lines, yet one line's height is kept; at a spacing of
    // 16, two lines give 32.
    const auto lines = std::max<qsizetype>(1, weeklyGoalTwoLines(_text, font(), width).size());
    return static_cast<int>(lines) * fontMetrics().lineSpacing();
}

QSize WeeklyGoalTwoLineLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(_text), fontMetrics().lineSpacing()};
}

QSize WeeklyGoalTwoLineLabel::minimumSizeHint() const { return {0, fontMetrics().lineSpacing()}; }

void WeeklyGoalTwoLineLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int spacing = fontMetrics().lineSpacing();
    int top = 0;
    for (const QString &line : displayedLines()) {
        painter.drawText(QRect(0, top, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += spacing;
    }
}

} // namespace orvel
