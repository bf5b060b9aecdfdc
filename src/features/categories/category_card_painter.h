#pragma once

#include "features/categories/category_card_geometry.h"
#include "features/categories/category_tree_model.h"

#include <QPainter>
#include <QPalette>

namespace orvel {

// What the view adds to a card's own facts while it shows it.
struct CategoryCardPaintState {
    CategoryCardControl hovered = CategoryCardControl::none;
    CategoryCardControl dragged = CategoryCardControl::none; // the handle a drag started from
    qreal dropHighlight = 0; // 0..1: how far the outline of an accepting drop target has faded in
};

// Amber 700: the flag of a pressing priority (4 or 5).
inline const QColor kCategoryPriorityFlagColor{0xFF, 0xA0, 0x00};

// The card of `facts` in a row rectangle, with room for its badge when it shows one.
CategoryCardGeometry categoryCardLayout(const QRect &row, const CategoryCardFacts &facts, const QFont &base);
QString categoryCardSubtitle(const CategoryCardFacts &facts);
// The tooltip of a part of the card; empty for the card itself.
QString categoryCardToolTip(const CategoryCardFacts &facts, CategoryCardControl control);

void paintCategoryCard(QPainter &painter, const CategoryCardGeometry &geometry, const CategoryCardFacts &facts,
                       const CategoryCardPaintState &state, const QPalette &palette, const QFont &base);
// What a drag from a card's handle carries under the pointer: a raised card with a folder and the name.
void paintCategoryDragImage(QPainter &painter, const QRect &rect, const QString &name, const QPalette &palette,
                            const QFont &base);
// The lifted row of the narrow list: a raised card with a primary outline, the two handle icons
// and the name, grown about its centre by 1.2 % once fully lifted (`lift` 1).
void paintCategoryReorderProxy(QPainter &painter, const QRect &rect, const QString &name, qreal lift,
                               const QPalette &palette, const QFont &base);

} // namespace orvel
