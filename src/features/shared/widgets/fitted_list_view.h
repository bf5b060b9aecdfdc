#pragma once

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

namespace orvel {

// A delegate of a `FittedListView`: it paints its rows, all `rowHeight()` high, and names
// where each row's buttons lie so that the view can find them under the pointer.
class FittedListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    virtual int rowHeight() const = 0;
    // The buttons of the row at `index` inside its rectangle, by their number.
    virtual std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &index) const = 0;
    virtual QString buttonToolTip(int button, const QModelIndex &index) const = 0;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), rowHeight()};
    }
};

// A list exactly as tall as its rows, for lists that scroll with the page around them; the
// rows are painted by a `FittedListDelegate`. A click reports the row and the button under the
// pointer (-1 for the row itself) with the global position of that button's lower left corner.
class FittedListView : public QListView {
public:
    using Clicked = std::function<void(int row, int button, QPoint globalPosition)>;

    FittedListView(FittedListDelegate *delegate, Clicked clicked, QWidget *parent = nullptr);

    // Where a row lies in the viewport, from its index alone (the rows are all equally high);
    // a list that lays its rows out otherwise says where they are.
    virtual QRect rowRect(int row) const;
    // Where a row's button is drawn in the viewport; empty when there is none.
    QRect buttonRect(int row, int button) const;
    // The button whose hover the delegate shows (-1 for none) on `row`.
    int hoveredButton(int row) const { return row == _hoverRow ? _hoverButton : -1; }

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int _buttonAt(int row, QPoint point) const;
    void _fit();

    FittedListDelegate *_delegate;
    Clicked _clicked;
    int _hoverRow = -1;
    int _hoverButton = -1;
};

} // namespace orvel
