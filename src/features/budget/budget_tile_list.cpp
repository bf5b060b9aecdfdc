/*
 * Draws the tiles of a budget list and holds the data behind them. The model keeps a vector of
 * ready-made tiles; the delegate paints straight from it by row number, while data() serves the
 * key and a spoken text to whoever asks through the model interface. createBudgetTileList ties one
 * model to one view and its delegate. New content comes in through setTiles, which resets the
 * model only when something differs.
 */
#include "features/budget/budget_tile_list.h"

#include "ui/theme/orvel_theme.h"
#include "features/shared/document/text_styles.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTileRowHeight = 64;
constexpr int kTileInset = 16;
constexpr int kTileCircle = 38;
constexpr int kTileIconSize = 20;
constexpr int kTileButtonSize = 34;
constexpr qreal kTileFill = 0.14;
constexpr qreal kTileMarkFill = 0.08;

// Takes the colour by value, so the caller's own colour keeps its alpha.
QColor tileTint(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Reads tiles from the model it was built with, not from the index it is given, so that model must
// outlive it and be the one the view shows.
class BudgetTileDelegate : public FittedListDelegate {
public:
    explicit BudgetTileDelegate(BudgetTileModel *model) : _model(model) {}

    int rowHeight() const override { return kTileRowHeight; }

    // QRect::right() is the last pixel inside and center() rounds down, hence the + 1 on both
    // axes. A row at (0, 0) of 400 x 64 gives x = 399 - 16 - 34 + 1 = 350 and y = 31 - 17 + 1 =
    // 15: 16 pixels stay free on the right and 15 above and below. paint() uses the same
    // rectangle, so the drawn icon and the clickable area stay together.
    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &) const override
    {
        return {QRect(row.right() - kTileInset - kTileButtonSize + 1, row.center().y() - kTileButtonSize / 2 + 1, kTileButtonSize,
                      kTileButtonSize)};
    }

    QString buttonToolTip(int, const QModelIndex &) const override { return _model->menuToolTip(); }

    // Lays the row out from both ends inwards: circle at the left, options button and amount at
    // the right, and the title and subtitle in what is left. The painter is shared with the other
    // rows, so its state is saved and restored around the work.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const BudgetTile &tile = _model->tile(index.row());
        const OrvelTheme &theme = OrvelTheme::of(option.palette);
        const ThemeColors &colors = theme.colors();
        const QRect row = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A marked tile gets its frame instead of a divider, and the last row has no divider
        // because nothing follows it.
        if (tile.marked) {
            painter->setPen(QPen(OrvelTheme::primary(), 1.5));
            painter->setBrush(tileTint(OrvelTheme::primary(), kTileMarkFill));
            painter->drawRoundedRect(QRectF(row).adjusted(4, 3, -4, -3), 10, 10);
        } else if (index.row() + 1 < _model->rowCount()) {
            painter->setPen(colors.outline);
            painter->drawLine(row.left() + kTileInset, row.bottom(), row.right() - kTileInset, row.bottom());
        }
        const QRect circle(row.left() + kTileInset, row.center().y() - kTileCircle / 2 + 1, kTileCircle, kTileCircle);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tileTint(tile.accent, kTileFill));
        painter->drawEllipse(circle);
        // The offset of half the icon less 1 allows for center() rounding down: in a 38 pixel
        // circle the 20 pixel icon keeps 9 pixels on each side.
        painter->drawPixmap(QRect(circle.center() - QPoint(kTileIconSize / 2 - 1, kTileIconSize / 2 - 1), QSize(kTileIconSize, kTileIconSize)),
                            orvelIconPixmap(tile.icon, tile.accent, kTileIconSize));
        const QRect menu = buttonRects(row, index).front();
        // Taking 7 pixels off each side of the 34 pixel button leaves exactly the 20 pixels of the
        // icon, so it isn't stretched.
        painter->drawPixmap(menu.adjusted(7, 7, -7, -7),
                            orvelIconPixmap(OrvelIcon::more, option.palette.color(QPalette::ButtonText), kTileIconSize));

        QFont amountFont = smallTitleFont(option.font);
        amountFont.setWeight(QFont::Bold);
        const QFont small = smallBodyFont(option.font);
        // The column is as wide as the wider of amount and note, so neither is cut; the title
        // gives way instead.
        const int amountWidth = std::max(QFontMetrics(amountFont).horizontalAdvance(tile.amount),
                                         QFontMetrics(small).horizontalAdvance(tile.amountNote));
        const QRect amount(menu.left() - 6 - amountWidth, row.top(), amountWidth, row.height());
        painter->setFont(amountFont);
        painter->setPen(OrvelTheme::of(option.palette).asText(tile.accent));
        // The line between the two rows of text, shared by both columns so they line up. For a row
        // from 0 to 63 it is 32: the upper text sits on the bottom of 0 to 31 and the lower one
        // starts at 34.
        const int split = row.center().y() + 1;
        if (tile.amountNote.isEmpty()) {
            painter->drawText(amount, Qt::AlignRight | Qt::AlignVCenter, tile.amount);
        } else {
            painter->drawText(QRect(amount.left(), row.top(), amountWidth, split - row.top()),
                              Qt::AlignRight | Qt::AlignBottom, tile.amount);
            painter->setFont(small);
            painter->setPen(colors.mutedText);
            painter->drawText(QRect(amount.left(), split + 2, amountWidth, row.bottom() - split), Qt::AlignRight | Qt::AlignTop,
                              tile.amountNote);
        }

        const int left = circle.right() + 15;
        // With the button at 350 and an amount 80 wide, the amount starts at 264 and the title
        // gets 264 - 12 - 68 = 184 pixels. In a very narrow row the result would be negative, so
        // it stops at 0.
        const int width = std::max(0, amount.left() - 12 - left);
        const QFont title = smallTitleFont(option.font);
        painter->setFont(title);
        painter->setPen(tile.muted ? colors.mutedText : colors.text);
        painter->drawText(QRect(left, row.top(), width, split - row.top()), Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetrics(title).elidedText(tile.title, Qt::ElideRight, width));
        painter->setFont(small);
        painter->setPen(colors.mutedText);
        painter->drawText(QRect(left, split + 2, width, row.bottom() - split), Qt::AlignLeft | Qt::AlignTop,
                          QFontMetrics(small).elidedText(tile.subtitle, Qt::ElideRight, width));
        painter->restore();
    }

private:
    BudgetTileModel *_model;
};

} // namespace

BudgetTileModel::BudgetTileModel(QString menuToolTip, QObject *parent)
    : QAbstractListModel(parent), _menuToolTip(std::move(menuToolTip))
{
}

// Equal tiles return early because a reset makes views drop their selection and current row. The
// swap must stay between beginResetModel and endResetModel, so that no view reads rows that have
// changed unannounced.
void BudgetTileModel::setTiles(std::vector<BudgetTile> tiles)
{
    if (tiles == _tiles)
        return;
    beginResetModel();
    _tiles = std::move(tiles);
    endResetModel();
}

// Gives the first marked row if several are marked.
std::optional<int> BudgetTileModel::markedRow() const
{
    for (std::size_t row = 0; row < _tiles.size(); ++row) {
        if (_tiles[row].marked)
            return int(row);
    }
    return std::nullopt;
}

// A valid parent has no rows, as Qt expects of a flat list.
int BudgetTileModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_tiles.size()); }

QVariant BudgetTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_tiles.size()))
        return {};
    const BudgetTile &tile = _tiles[std::size_t(index.row())];
    if (role == keyRole)
        return tile.key;
    // Screen readers get the whole tile as one text, with the note added only when there is one.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const QString text = tile.title + u" · "_s + tile.subtitle + u" · "_s + tile.amount;
        return tile.amountNote.isEmpty() ? text : text + u" · "_s + tile.amountNote;
    }
    return {};
}

// The row's rectangle is relative to the viewport, so it is mapped from there. mapTo requires
// `widget` to be an ancestor of the list.
std::optional<QRect> markedBudgetTileRect(const BudgetTileModel &model, const FittedListView &list,
                                          const QWidget *widget)
{
    const std::optional<int> row = model.markedRow();
    if (!row)
        return std::nullopt;
    const QRect tile = list.rowRect(*row);
    return QRect(list.viewport()->mapTo(widget, tile.topLeft()), tile.size());
}

// Delegate and view must get the same model, because the delegate looks tiles up by the view's row
// numbers.
FittedListView *createBudgetTileList(BudgetTileModel *model, FittedListView::Clicked clicked)
{
    auto *list = new FittedListView(new BudgetTileDelegate(model), std::move(clicked));
    list->setModel(model);
    return list;
}

} // namespace orvel
