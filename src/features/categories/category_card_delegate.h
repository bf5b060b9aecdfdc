#pragma once

#include <QStyledItemDelegate>

namespace orvel {

class CategoryTreeView;

// Paints one category card of the view's model in the rectangle the view gives it, with
// what the view adds (hover, drag, drop outline).
class CategoryCardDelegate : public QStyledItemDelegate {
public:
    explicit CategoryCardDelegate(CategoryTreeView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CategoryTreeView *_view;
};

} // namespace orvel
