/*
 * Keeps a list view at the full height of its rows and turns pointer positions into a row and a
 * button number. The delegate supplies the row height and the button rectangles, and hovering,
 * clicks and tooltips all go through _buttonAt, so they agree on what lies under the pointer.
 * Model changes, resizes and showing lead to _fit, which sets the height again.
 */
#include "features/shared/widgets/fitted_list_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace orvel {

FittedListView::FittedListView(FittedListDelegate *delegate, Clicked clicked, QWidget *parent)
    : QListView(parent), _delegate(delegate), _clicked(std::move(clicked))
{
    // The view becomes the delegate's parent and deletes it with itself, so a delegate should not
    // be shared between views.
    delegate->setParent(this);
    setItemDelegate(delegate);
    setUniformItemSizes(true);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // A list of a card: the card's colour shows through. Not by a style sheet: that would make
    // the palette's window colour transparent, and the rows would be painted in the dark theme.
    viewport()->setAutoFillBackground(false);
}

void FittedListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (!model)
        return;
    // Each of these signals can change the number of rows, or come with such a change, and the
    // height depends on that number.
    const auto fit = [this] { _fit(); };
    connect(model, &QAbstractItemModel::modelReset, this, fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, fit);
    connect(model, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, fit);
    _fit();
}

QSize FittedListView::sizeHint() const
{
    const int rows = model() ? model()->rowCount() : 0;
    // Five rows of 40 px give a height of 200; without a model or rows it is 0.
    return {QListView::sizeHint().width(), rows * _delegate->rowHeight()};
}

int FittedListView::_buttonAt(int row, QPoint point) const
{
    const QModelIndex index = model()->index(row, 0);
    const std::vector<QRect> buttons = _delegate->buttonRects(rowRect(row), index);
    // Where rectangles overlap, the lowest button number wins.
    for (std::size_t button = 0; button < buttons.size(); ++button) {
        if (buttons[button].contains(point))
            return int(button);
    }
    return -1;
}

QRect FittedListView::rowRect(int row) const
{
    return QRect(0, row * _delegate->rowHeight(), viewport()->width(), _delegate->rowHeight());
}

QRect FittedListView::buttonRect(int row, int button) const
{
    // Checked here because callers may pass any row, while _buttonAt relies on a valid row and a
    // model being set.
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    const QModelIndex index = model()->index(row, 0);
    const std::vector<QRect> buttons = _delegate->buttonRects(rowRect(row), index);
    return button >= 0 && button < int(buttons.size()) ? buttons[std::size_t(button)] : QRect();
}

void FittedListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const int row = index.isValid() ? index.row() : -1;
    const int button = row >= 0 ? _buttonAt(row, at) : -1;
    if (row != _hoverRow || button != _hoverButton) {
        // Both the row left behind and the one entered are repainted, since each may show a hover.
        // Moving between two buttons of one row names that row twice, and Qt merges the two
        // updates.
        for (const int changed : {_hoverRow, row}) {
            if (changed >= 0)
                viewport()->update(rowRect(changed));
        }
        _hoverRow = row;
        _hoverButton = button;
    }
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void FittedListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || !_clicked)
        return;
    const int button = _buttonAt(index.row(), at);
    // The reported position is the lower left corner of what was hit, a button or the whole row,
    // so a menu can open right beneath it.
    const QRect place = button >= 0 ? buttonRect(index.row(), button) : rowRect(index.row());
    _clicked(index.row(), button, viewport()->mapToGlobal(place.bottomLeft()));
}

bool FittedListView::viewportEvent(QEvent *event)
{
    // Height is checked again here too, as row heights may differ by the time the view is shown or
    // resized.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        _fit();
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const int button = index.isValid() ? _buttonAt(index.row(), help->pos()) : -1;
        if (button >= 0)
            QToolTip::showText(help->globalPos(), _delegate->buttonToolTip(button, index), viewport());
        else
            QToolTip::hideText();
        // Handled here in full, so the base class does not look for a tooltip of the item itself.
        return true;
    }
    // No mouse move arrives once the pointer has left, so the hover is cleared here; the event
    // still goes on to the base class.
    if (event->type() == QEvent::Leave && _hoverRow >= 0) {
        viewport()->update(rowRect(_hoverRow));
        _hoverRow = -1;
        _hoverButton = -1;
    }
    return QListView::viewportEvent(event);
}

void FittedListView::_fit()
{
    const int height = sizeHint().height();
    // Setting the height causes a resize, which calls _fit again; the comparison ends that round
    // once the height matches.
    if (this->height() != height)
        setFixedHeight(height);
}

} // namespace orvel
