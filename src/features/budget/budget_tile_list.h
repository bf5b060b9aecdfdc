#pragma once

#include "ui/widgets/orvel_icons.h"
#include "features/shared/widgets/fitted_list_view.h"

#include <QAbstractListModel>
#include <QColor>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// One tile of an entry or subscription list: a tinted circle with an icon, the title over the
// subtitle, the amount (and under it a note) at the end, and an options button (button 0).
struct BudgetTile {
    QString key; // the model's key role: "budget-entry-7", or the highlight key of a marked tile
    OrvelIcon icon = OrvelIcon::arrowUp;
    QColor accent;
    QString title;
    bool muted = false; // an inactive subscription's title
    QString subtitle;
    QString amount;
    QString amountNote; // empty for none
    bool marked = false; // framed in the primary colour
    bool operator==(const BudgetTile &) const = default;
};

class BudgetTileModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    explicit BudgetTileModel(QString menuToolTip, QObject *parent = nullptr);

    void setTiles(std::vector<BudgetTile> tiles);
    const BudgetTile &tile(int row) const { return _tiles[std::size_t(row)]; }
    const QString &menuToolTip() const { return _menuToolTip; }
    // The row of the marked tile, if one is shown.
    std::optional<int> markedRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString _menuToolTip;
    std::vector<BudgetTile> _tiles;
};

// The frame of the marked tile of `list` in `widget`'s coordinates, when one is shown.
std::optional<QRect> markedBudgetTileRect(const BudgetTileModel &model, const FittedListView &list,
                                          const QWidget *widget);

// The list of a card's tiles; `clicked` hears a tile (button -1) or its options button (0).
FittedListView *createBudgetTileList(BudgetTileModel *model, FittedListView::Clicked clicked);

} // namespace orvel
