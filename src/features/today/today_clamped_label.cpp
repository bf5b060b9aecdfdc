/*
 * Breaks the label's text into a limited number of lines and draws them itself in place of
 * QLabel's own painting. Height calculation and painting both go through displayedLines with the
 * width inside the margins, so the space reserved matches the lines drawn. The result of the last
 * layout is cached by width and text, and a font change drops it.
 */
#include "features/today/today_clamped_label.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace orvel {

TodayClampedLabel::TodayClampedLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(text, parent), _maxLines(std::max(1, maxLines))
{
    setWordWrap(true);
    // The size hint is as wide as the whole text on one line, so the horizontal hint is ignored;
    // otherwise a long text would push its layout wide instead of wrapping.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList TodayClampedLabel::displayedLines(int width) const
{
    const QString content = text();
    if (width == _cachedWidth && content == _cachedText)
        return _cachedLines;
    QStringList lines;
    _cachedWidth = width;
    _cachedText = content;
    if (content.isEmpty() || width <= 0) {
        _cachedLines = lines;
        return lines;
    }
    QTextLayout layout(content, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < _maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line takes in its text only when its width is set, so its start and length are read
        // after this.
        line.setLineWidth(width);
        const int start = line.textStart();
        // With _maxLines at 2 and text enough for three lines, the first is kept as laid out and
        // the second gets everything from its start on, elided. Text that ends within the second
        // line does not come here.
        if (lines.size() == _maxLines - 1 && start + line.textLength() < content.size()) {
            // The last line takes the rest of the text, cut to the width.
            lines << fontMetrics().elidedText(content.mid(start).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << content.mid(start, line.textLength()).trimmed();
    }
    layout.endLayout();
    _cachedLines = lines;
    return lines;
}

void TodayClampedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The cache key holds no font, so lines broken with the old metrics would otherwise still be
    // used.
    if (event->type() == QEvent::FontChange)
        _cachedWidth = -1;
}

int TodayClampedLabel::heightForWidth(int width) const
{
    // Empty text has no lines but keeps the height of one, so the label does not collapse.
    const int lines = std::max<qsizetype>(1, displayedLines(width - contentsMargins().left() - contentsMargins().right()).size());
    return lines * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize TodayClampedLabel::sizeHint() const
{
    const int width = fontMetrics().horizontalAdvance(text()) + contentsMargins().left() + contentsMargins().right();
    return {width, heightForWidth(std::max(width, 1))};
}

QSize TodayClampedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom()};
}

void TodayClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // The pen follows the label's foreground role and enabled state, which QLabel's skipped
    // painting would have applied.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().lineSpacing();
    int y = area.top();
    for (const QString &line : displayedLines(area.width())) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

} // namespace orvel
