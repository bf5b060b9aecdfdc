#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace orvel {

// Paints the archive's rows as the list does and, on a row that has actions, its menu button at
// the row's right end: a painted button, not a widget per row, so listing a page of rows costs
// no widgets to build, polish and lay out. The row carries the button's name ("note-menu-" and
// the note's id) and its tool tip in kMenuKeyRole and kMenuLabelRole. The button answers the
// pointer as a tool button does: highlighted under it, sunken while pressed on it, and clicked
// when the press is let go over it; a press on it neither selects nor opens its row.
class NotesArchiveRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kMenuKeyRole = Qt::UserRole + 2;
    static constexpr int kMenuLabelRole = Qt::UserRole + 3;

    // Paints the rows of `view` and hands the row of a clicked menu button to `onMenuClicked`.
    NotesArchiveRowDelegate(QAbstractItemView &view, std::function<void(const QModelIndex &)> onMenuClicked);

    // Where the menu button of a row drawn in `itemRect` lies.
    static QRect menuRect(const QRect &itemRect);
    static bool hasMenu(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row whose menu button lies under `point` of the viewport; invalid when none does.
    QModelIndex _menuAt(QPoint point) const;
    void _repaintMenu(const QModelIndex &index);
    void _movePointer(std::optional<QPoint> point);
    bool _filterMouse(QEvent *event);

    QAbstractItemView &_view;
    std::function<void(const QModelIndex &)> _onMenuClicked;
    // In the viewport; none while the pointer is elsewhere. Kept as a point, not a row, so that
    // a list scrolled under a still pointer highlights the button that is under it now.
    std::optional<QPoint> _pointer;
    QPersistentModelIndex _hovered;
    QPersistentModelIndex _pressed;
};

} // namespace orvel
