#pragma once

#include "features/tasks/tree/row/task_row_facts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringView>
#include <vector>

namespace orvel {

// Text widths of one font from a table of character advances, filled as characters are first
// seen: sizing ten thousand rows costs table look-ups, not text shaping. Kerning is left out,
// which only ever makes a measured text a little wider than it is drawn.
class TaskRowTextWidths {
public:
    explicit TaskRowTextWidths(const QFont &font);

    const QFont &font() const { return _font; }
    qreal lineHeight() const { return _lineHeight; }
    qreal width(QStringView text) const;

    // Greedy word wrap into lines no wider than `maxWidth` (a word too long for a line is cut
    // where it overflows): each line as start and length in `text`, blanks at breaks left out.
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    std::vector<Line> wrap(QStringView text, qreal maxWidth) const;

private:
    // The advance of the character at `index`, which takes `units` UTF-16 units.
    qreal _advance(QStringView text, qsizetype index, qsizetype &units) const;

    QFont _font;
    QFontMetricsF _metrics;
    qreal _lineHeight;
    // The first code points in pages, each made when one of its characters is first seen (a
    // list in one script reads one or two of them); -1 until measured.
    mutable std::vector<std::vector<qreal>> _basic;
    mutable QHash<char32_t, qreal> _other;
};

// The fonts of the task rows, made from the list's font.
struct TaskRowMeasures {
    explicit TaskRowMeasures(const QFont &base);

    TaskRowTextWidths body;        // titles
    TaskRowTextWidths small;       // the second line's texts, the inline bar
    TaskRowTextWidths label;       // the assignment chip of an unassigned task
    TaskRowTextWidths labelStrong; // the assignment chip of an assigned task
    TaskRowTextWidths badge;       // the overtime badge, bold
    TaskRowTextWidths headerLabel; // section headers

    // The width of a day's text on the second line. Where the digits of the small font are all
    // equally wide, every four-digit year gives the same width, measured once per label.
    qreal dayWidth(TaskRowDay day, const Instant &instant) const;

private:
    bool _tabularDigits;
    mutable qreal _dayWidths[3] = {-1, -1, -1};
};

} // namespace orvel
