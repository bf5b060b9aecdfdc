/*
 * Connects the view's rows to the card painter: facts come from the model, hover and drag state
 * from the view, and the layout is worked out afresh for each paint.
 */
#include "features/categories/category_card_delegate.h"

#include "features/categories/category_tree_view.h"

namespace orvel {

CategoryCardDelegate::CategoryCardDelegate(CategoryTreeView *view) : QStyledItemDelegate(view), _view(view) {}

void CategoryCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CategoryCardFacts &facts = _view->treeModel()->facts(index.row());
    paintCategoryCard(*painter, categoryCardLayout(option.rect, facts, option.font), facts,
                      _view->paintState(index.row()), option.palette, option.font);
}

QSize CategoryCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Rows share one fixed height, so the index is not needed.
    return {option.rect.width(), kCategoryRowHeight};
}

} // namespace orvel
