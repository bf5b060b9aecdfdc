#pragma once

#include <QStyledItemDelegate>

namespace orvel {

// Paints the archive's rows as the list does and, on a row that has actions, its menu button at
// the row's right end: a painted button, not a widget per row, so listing a page of rows costs
// no widgets to build, polish and lay out. The row carries the button's name ("note-menu-" and
// the note's id) and its tool tip in kMenuKeyRole and kMenuLabelRole; the page handles its clicks.
class NotesArchiveRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kMenuKeyRole = Qt::UserRole + 2;
    static constexpr int kMenuLabelRole = Qt::UserRole + 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the menu button of a row drawn in `itemRect` lies.
    static QRect menuRect(const QRect &itemRect);
    static bool hasMenu(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace orvel
