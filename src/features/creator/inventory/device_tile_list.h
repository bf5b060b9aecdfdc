#pragma once

#include "domain/models/creator/creator_device.h"
#include "features/shared/widgets/fitted_list_view.h"

#include <QAbstractListModel>
#include <QDate>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// One inventory record as its tile shows it: the record, the name of its category (none in
// the group without category) and whether it is the record the page highlights.
struct DeviceTile {
    CreatorDevice device;
    std::optional<QString> categoryName{};
    bool highlighted = false;
};

// What a tile writes under the name. The regular form has three lines (the category, the
// first arrival, the due day); the dense one a single line of the first arrival and the due
// day, so it leaves the category empty. An overdue due day is drawn in the error colour.
struct DeviceTileTexts {
    QString category;
    QString received;
    QString due;
    bool overdue = false;
    bool operator==(const DeviceTileTexts &) const = default;
};
DeviceTileTexts deviceTileTexts(const DeviceTile &tile, bool dense, const QDate &today);

// The tiles of one category group. A row's key role is "creator-device-tile-" and the id; the
// highlighted tile also answers "calendar-highlight-device-" and the id in its highlight role.
class DeviceTileModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;
    static constexpr int highlightRole = Qt::UserRole + 2;

    DeviceTileModel(bool dense, QObject *parent = nullptr) : QAbstractListModel(parent), _dense(dense) {}

    // `today` decides what is overdue and how many days a record has been held.
    void setTiles(std::vector<DeviceTile> tiles, const QDate &today);

    bool isDense() const { return _dense; }
    const DeviceTile &tile(int row) const { return _tiles[std::size_t(row)]; }
    DeviceTileTexts texts(int row) const { return deviceTileTexts(tile(row), _dense, _today); }
    std::optional<int> highlightedRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    bool _dense;
    std::vector<DeviceTile> _tiles;
    QDate _today;
};

// The gap between the cells of a grid of dense tiles.
constexpr int kDeviceTileGridGap = 10;

struct DeviceTileActions {
    std::function<void(const CreatorDevice &)> edit;
    std::function<void(const CreatorDevice &)> remove;
};

// The tiles of `model`, as tall as they need. Regular tiles stand one below the other with
// dividers between them and do nothing when pressed; dense tiles are framed cells of an
// equal-width grid of `columns` columns (an incomplete last row starts at the left) that open
// the editor when pressed. Every tile's options button (button 0) opens "Düzenle" and "Sil".
// The model must outlive the list.
FittedListView *createDeviceTileList(DeviceTileModel *model, DeviceTileActions actions, int columns = 1);

} // namespace orvel
