#pragma once

#include <QStyledItemDelegate>

namespace orvel {

// Paints a row of the timer's target lists: the icon, the title on one line cut with an
// ellipsis, the subtitle below it in small type, and a tinted background with a check mark
// when the row is the selected target.
class TimerTargetRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int SubtitleRole = Qt::UserRole + 2;
    static constexpr int SelectedRole = Qt::UserRole + 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace orvel
