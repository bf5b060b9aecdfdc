/*
 * Shows inventory records as painted list rows, either full-width regular rows or dense tiles in a
 * grid. createDeviceTileList() ties the parts together: the model holds the tiles and the day
 * their texts refer to, the delegate measures and paints them, and a click handler leads to the
 * edit and remove actions. The dense grid tells the delegate its cell width on every resize, since
 * the delegate can't know the list's width by itself. Painting and accessible text both take their
 * wording from the model's texts.
 */
#include "features/creator/inventory/device_tile_list.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/creator/creator_tile_tint.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/widgets/choice_menu.h"
#include "features/shared/document/text_styles.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <memory>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The heights fit the text offsets in paint(): the last regular line ends at 10 + 58 + 18 = 86 of
// 94, the dense one at 8 + 22 + 18 = 48 of 54. Changing a text offset means checking these too.
constexpr int kRegularRowHeight = 94;
constexpr int kDenseTileHeight = 54;
constexpr int kMenuButton = 30;
constexpr int kMenuIcon = 18;
constexpr int kRegularIcon = 28;
constexpr int kDenseIcon = 20;
constexpr qreal kDeviceTileListHighlightFill = 0.12;
constexpr qreal kCornerRadius = 9;
// The place of the menu button in the vector that buttonRects() returns; the click handler
// compares against it.
constexpr int kMenuButtonIndex = 0;

class DeviceTileDelegate : public FittedListDelegate {
public:
    DeviceTileDelegate(const DeviceTileModel *model, int columns) : _model(model), _columns(std::max(1, columns)) {}

    void setCellWidth(int width) { _cellWidth = width; }

    // The dense height includes the gap below the tile, which _box() takes off again before
    // anything is painted.
    int rowHeight() const override { return _model->isDense() ? kDenseTileHeight + kDeviceTileGridGap : kRegularRowHeight; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return _model->isDense() ? QSize(_cellWidth, rowHeight()) : FittedListDelegate::sizeHint(option, index);
    }

    // Used for painting the menu icon as well, so the drawn and the clickable place stay the same.
    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &index) const override
    {
        const QRect box = _box(row, index);
        // QRect's centre rounds down, so the extra 1 evens out the space: in a tile 54 high the
        // button of 30 starts at 12 and leaves 12 below.
        const int top = _model->isDense() ? box.center().y() - kMenuButton / 2 + 1 : box.top() + 8;
        return {QRect(box.right() - 4 - kMenuButton + 1, top, kMenuButton, kMenuButton)};
    }

    QString buttonToolTip(int, const QModelIndex &) const override { return u"Kayıt seçenekleri"_s; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const DeviceTile &tile = _model->tile(index.row());
        const DeviceTileTexts texts = _model->texts(index.row());
        const bool dense = _model->isDense();
        const OrvelTheme &theme = OrvelTheme::of(option.palette);
        const ThemeColors &colors = theme.colors();
        const QRect box = _box(option.rect, index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The highlight replaces the dense border or the regular separator. The rectangles are
        // inset by half the pen's width, 1 or 0.5, so that the stroke stays inside the tile.
        if (tile.highlighted) {
            painter->setPen(QPen(OrvelTheme::primary(), 2));
            painter->setBrush(creatorTileTint(OrvelTheme::primary(), kDeviceTileListHighlightFill));
            painter->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
        } else if (dense) {
            painter->setPen(QPen(colors.outline, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        } else if (index.row() + 1 < _model->rowCount()) {
            painter->setPen(colors.outline);
            painter->drawLine(box.left() + 4, box.bottom(), box.right() - 4, box.bottom());
        }

        const int iconSize = dense ? kDenseIcon : kRegularIcon;
        const int left = box.left() + (dense ? 10 : 8);
        const int iconTop = dense ? box.center().y() - iconSize / 2 : box.top() + 12;
        painter->drawPixmap(QRect(left, iconTop, iconSize, iconSize),
                            orvelIconPixmap(OrvelIcon::inventory, OrvelTheme::primary(), iconSize));
        const QRect menu = buttonRects(option.rect, index).front();
        const int pad = (kMenuButton - kMenuIcon) / 2;
        painter->drawPixmap(menu.adjusted(pad, pad, -pad, -pad),
                            orvelIconPixmap(OrvelIcon::more, option.palette.color(QPalette::ButtonText), kMenuIcon));

        const int textLeft = left + iconSize + (dense ? 10 : 14);
        // Text ends 6 pixels before the menu button. A very narrow tile gives 0 instead of a
        // negative width.
        const int width = std::max(0, menu.left() - 6 - textLeft);
        const QFont title = option.font;
        painter->setFont(title);
        painter->setPen(colors.text);
        const int top = box.top() + (dense ? 8 : 10);
        painter->drawText(QRect(textLeft, top, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(title).elidedText(tile.device.name(), Qt::ElideRight, width));
        const QFont small = smallBodyFont(option.font);
        const QFontMetrics measure(small);
        painter->setFont(small);
        const QColor dueColour = texts.overdue ? theme.error() : colors.mutedText;
        // Returns where the text ended.
        const auto line = [&](int y, int from, int room, const QString &text, const QColor &colour) {
            painter->setPen(colour);
            const int needed = measure.horizontalAdvance(text);
            const QString shown = needed <= room ? text : measure.elidedText(text, Qt::ElideRight, room);
            painter->drawText(QRect(from, y, room, 18), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, shown);
            return from + std::min(needed, room);
        };
        // Dense puts both dates on one line, with the due text starting where the first one ended.
        // With a width of 200 and a first text of 120, the due text gets the remaining 80; if the
        // first text fills the line, no room is left.
        if (dense) {
            const int dueLeft = line(top + 22, textLeft, width, texts.received + u"  ·  "_s, colors.mutedText);
            line(top + 22, dueLeft, textLeft + width - dueLeft, texts.due, dueColour);
        } else {
            line(top + 22, textLeft, width, texts.category, colors.mutedText);
            line(top + 40, textLeft, width, texts.received, colors.mutedText);
            line(top + 58, textLeft, width, texts.due, dueColour);
        }
        painter->restore();
    }

private:
    // The tile inside its cell: grid cells keep the gap towards their neighbours.
    QRect _box(const QRect &cell, const QModelIndex &index) const
    {
        if (!_model->isDense())
            return cell;
        // With two columns, the left tile gives up half the gap on its right and the right tile
        // half on its left, so together they keep one gap. Outer edges stay flush with the list,
        // and a single column loses nothing at the sides.
        const int column = index.row() % _columns;
        const int half = kDeviceTileGridGap / 2;
        return cell.adjusted(column > 0 ? half : 0, 0, column + 1 < _columns ? -half : 0, -kDeviceTileGridGap);
    }

    const DeviceTileModel *_model;
    int _columns;
    int _cellWidth = 0;
};

// Dense tiles as equal cells of a fixed number of columns: the rows flow left to right and
// wrap, so a row's place is where the list laid it out.
class DeviceTileGrid : public FittedListView {
public:
    DeviceTileGrid(DeviceTileDelegate *delegate, int columns, Clicked clicked)
        : FittedListView(delegate, std::move(clicked)), _delegate(delegate), _columns(std::max(1, columns))
    {
        setFlow(LeftToRight);
        setWrapping(true);
        setResizeMode(Adjust);
        // The cells change their width with the list's.
        setUniformItemSizes(false);
    }

    QRect rowRect(int row) const override { return model() ? visualRect(model()->index(row, 0)) : QRect(); }

    QSize sizeHint() const override
    {
        const int rows = model() ? model()->rowCount() : 0;
        // Rounds up to whole lines: 5 tiles in 2 columns take (5 + 1) / 2 = 3. The gap below the
        // last line is left out of the height, and the lower bound keeps an empty list at 0
        // instead of a negative height.
        const int lines = (rows + _columns - 1) / _columns;
        return {QListView::sizeHint().width(), std::max(0, lines * _delegate->rowHeight() - kDeviceTileGridGap)};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // A row that fills the width exactly would wrap: the cells leave one pixel.
        _delegate->setCellWidth(std::max(1, (viewport()->width() - 1) / _columns));
        FittedListView::resizeEvent(event);
        // The cell width has changed behind the view's back, so the items are laid out again with
        // the new size hints.
        doItemsLayout();
    }

private:
    DeviceTileDelegate *_delegate;
    int _columns;
};

} // namespace

// Words the dates of one record for its row. Dense leaves the category empty, as the caller's card
// heading already names the group. A record due today is not yet overdue, the same limit
// countCreatorInventory() uses.
DeviceTileTexts deviceTileTexts(const DeviceTile &tile, bool dense, const QDate &today)
{
    const CreatorDevice &device = tile.device;
    DeviceTileTexts texts;
    texts.overdue = device.dueDate() && device.dueDate()->date() < today;
    const QString due = device.dueDate() ? formatBudgetDate(*device.dueDate()) : QString();
    // Both are set together, so a filled received means heldDays can be read as well. A first
    // arrival on the 3rd with today the 10th gives 7 days.
    std::optional<QString> received, heldDays;
    if (device.receivedDate()) {
        received = formatBudgetDate(*device.receivedDate());
        // A first arrival still to come counts as held for 0 days.
        heldDays = QString::number(std::max<qint64>(0, device.receivedDate()->date().daysTo(today)));
    }
    if (dense) {
        texts.received = received ? u"İlk geliş "_s + *received + u" · "_s + *heldDays + u" gün"_s : u"İlk geliş yok"_s;
        texts.due = device.dueDate() ? u"Teslim "_s + due : u"Teslim tarihi yok"_s;
        return texts;
    }
    texts.category = tile.categoryName.value_or(u"Kategorisiz"_s);
    texts.received = received ? *heldDays + u" gündür sende · İlk geliş: "_s + *received : u"İlk geliş tarihi belirtilmedi"_s;
    texts.due = device.dueDate() ? u"Son teslim: "_s + due : u"Son teslim tarihi belirtilmedi"_s;
    return texts;
}

// Tiles and day change inside one model reset, so views drop their old indexes and never see new
// tiles with the old day.
void DeviceTileModel::setTiles(std::vector<DeviceTile> tiles, const QDate &today)
{
    beginResetModel();
    _tiles = std::move(tiles);
    _today = today;
    endResetModel();
}

// Gives the first highlighted row if there are several, and nothing if there is none.
std::optional<int> DeviceTileModel::highlightedRow() const
{
    for (std::size_t row = 0; row < _tiles.size(); ++row)
        if (_tiles[row].highlighted)
            return int(row);
    return std::nullopt;
}

// The list is flat: a valid parent is a row, and rows have no children.
int DeviceTileModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_tiles.size()); }

QVariant DeviceTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DeviceTile &shown = _tiles[std::size_t(index.row())];
    const QString id = shown.device.id() ? QString::number(*shown.device.id()) : QString();
    switch (role) {
    case keyRole:
        return u"creator-device-tile-"_s + id;
    case highlightRole:
        return shown.highlighted ? QVariant(u"calendar-highlight-device-"_s + id) : QVariant();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const DeviceTileTexts written = texts(index.row());
        QStringList parts{shown.device.name()};
        // Skips empty parts, such as the category of a dense tile, so that no doubled separator
        // appears.
        for (const QString &part : {written.category, written.received, written.due})
            if (!part.isEmpty())
                parts << part;
        return parts.join(u" · "_s);
    }
    default:
        return {};
    }
}

FittedListView *createDeviceTileList(DeviceTileModel *model, DeviceTileActions actions, int columns)
{
    // The menu opens over the list, which exists only once its click handler is made.
    const auto view = std::make_shared<QPointer<FittedListView>>();
    const auto clicked = [model, view, actions = std::move(actions)](int row, int button, QPoint at) {
        if (row < 0 || row >= model->rowCount())
            return;
        // Copied because the menu answers later, when the model may hold other tiles or be gone.
        const CreatorDevice device = model->tile(row).device;
        if (button == -1) {
            // Only a dense tile opens the editor; a regular one shows all there is.
            if (model->isDense() && actions.edit)
                actions.edit(device);
            return;
        }
        if (button != kMenuButtonIndex || !*view)
            return;
        showChoiceMenu(*view, u"creator-device-menu"_s, {{u"Düzenle"_s, 0}, {u"Sil"_s, 1}}, at,
                       [device, edit = actions.edit, remove = actions.remove](int value) {
                           // 0 is edit and any other value runs remove, so a further menu entry
                           // needs its own case here.
                           const auto &action = value == 0 ? edit : remove;
                           if (action)
                               action(device);
                       });
    };
    auto *delegate = new DeviceTileDelegate(model, columns);
    // The list gets a copy of the handler, but the copies share the pointer in view. Filling it
    // after construction therefore reaches the handler inside the list.
    FittedListView *list = model->isDense() ? new DeviceTileGrid(delegate, columns, clicked)
                                            : new FittedListView(delegate, clicked);
    list->setModel(model);
    *view = list;
    return list;
}

} // namespace orvel
