#pragma once

#include <QRect>
#include <QSize>

namespace orvel {

// The parts of a category card a pointer can be over.
enum class CategoryCardControl { none, body, sortHandle, reparentHandle, timer, priority, timeEntries, remove };

// Every card row has this height; the card itself is inset inside its row.
inline constexpr int kCategoryRowHeight = 66;

// Where a card and its parts lie inside a row rectangle (in the view's coordinates).
struct CategoryCardGeometry {
    QRect card;
    QRect sortHandle;
    QRect reparentHandle;
    QRect name;
    QRect subtitle;
    QRect badge; // empty without an overtime badge
    QRect timer;
    QRect priority;
    QRect timeEntries;
    QRect remove;

    CategoryCardControl controlAt(QPoint point) const;
    QRect rectOf(CategoryCardControl control) const;
};

// The card of a row at `depth`, one indent step per level (the indent stops where the card
// would grow too narrow for its controls), with room for a badge of `badge` size when it is
// not empty.
CategoryCardGeometry categoryCardGeometry(const QRect &row, int depth, QSize badge);

} // namespace orvel
