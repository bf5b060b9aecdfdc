/*
 * Works out where a card and its controls lie in a row, and which control a point falls on. Fixed
 * parts are placed from both edges inwards, and the name and subtitle get what remains in the
 * middle. Painting and hit testing agree as long as both use the same row, depth and badge size.
 */
#include "features/categories/category_card_geometry.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr int kCardIndentStep = 22;
constexpr int kNarrowestCard = 380;
constexpr int kCardVerticalInset = 3;
constexpr int kCardPadding = 8;
constexpr int kCardHandleSize = 30;
constexpr int kCardButtonSize = 34;
constexpr int kCardButtonGap = 2;
constexpr int kCardColumnGap = 10;
constexpr int kCardLineHeight = 20;

} // namespace

CategoryCardGeometry categoryCardGeometry(const QRect &row, int depth, QSize badge)
{
    CategoryCardGeometry g;
    // Depth 2 in a row of 800 gives 44. Depth 5 in a row of 450 asks for 110 but gets 70, which
    // leaves the card 380 wide; a row under 380 gets no indent.
    const int indent = std::clamp(depth * kCardIndentStep, 0, std::max(0, row.width() - kNarrowestCard));
    g.card = QRect(row.left() + indent, row.top() + kCardVerticalInset, row.width() - indent,
                   row.height() - 2 * kCardVerticalInset);
    // QRect::center() rounds down for an even height. A row of 66 at top 0 has its card on 3 to
    // 62, the centre is 32, and adding 1 gives the true middle, 33.
    const int middle = g.card.center().y() + 1;
    const auto centred = [&](int left, int size) { return QRect(left, middle - size / 2, size, size); };
    g.sortHandle = centred(g.card.left() + kCardPadding, kCardHandleSize);
    g.reparentHandle = centred(g.sortHandle.right() + 1, kCardHandleSize);

    int right = g.card.right() + 1 - kCardPadding;
    // Placed from the right edge inwards, so the list runs opposite to the order on screen.
    for (QRect *button : {&g.remove, &g.timeEntries, &g.priority, &g.timer}) {
        *button = centred(right - kCardButtonSize, kCardButtonSize);
        right = button->left() - kCardButtonGap;
    }
    // The loop has already left a gap of 2; taking 8 more makes up the column gap of 10.
    right -= kCardColumnGap - kCardButtonGap;
    if (!badge.isEmpty()) {
        g.badge = QRect(right - badge.width(), middle - badge.height() / 2, badge.width(), badge.height());
        right = g.badge.left() - kCardColumnGap;
    }
    const int left = g.reparentHandle.right() + 1 + kCardColumnGap;
    // On a card of 380 without a badge the text runs from 78 to 220, so 142 remain. Zero is the
    // floor when a badge uses up the room.
    const int width = std::max(0, right - left);
    g.name = QRect(left, middle - kCardLineHeight, width, kCardLineHeight);
    g.subtitle = QRect(left, middle, width, kCardLineHeight - 2);
    return g;
}

// The controls are tested before the body, since they lie inside the card. The indent and the
// strips above and below the card count as none.
CategoryCardControl CategoryCardGeometry::controlAt(QPoint point) const
{
    if (!card.contains(point))
        return CategoryCardControl::none;
    for (const CategoryCardControl control : {CategoryCardControl::sortHandle, CategoryCardControl::reparentHandle,
                                              CategoryCardControl::timer, CategoryCardControl::priority,
                                              CategoryCardControl::timeEntries, CategoryCardControl::remove}) {
        if (rectOf(control).contains(point))
            return control;
    }
    return CategoryCardControl::body;
}

QRect CategoryCardGeometry::rectOf(CategoryCardControl control) const
{
    switch (control) {
    case CategoryCardControl::sortHandle:
        return sortHandle;
    case CategoryCardControl::reparentHandle:
        return reparentHandle;
    case CategoryCardControl::timer:
        return timer;
    case CategoryCardControl::priority:
        return priority;
    case CategoryCardControl::timeEntries:
        return timeEntries;
    case CategoryCardControl::remove:
        return remove;
    case CategoryCardControl::body:
        return card;
    case CategoryCardControl::none:
        break;
    }
    return {};
}

} // namespace orvel
