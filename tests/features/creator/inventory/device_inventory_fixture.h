/*
 * Adds the inventory page to the content creation harness, with helpers that fill the database
 * through commands and read back what the page shows. Records are rows of a FittedListView and not
 * widgets of their own, so tile() searches the models by key, and pressTile and chooseFromTileMenu
 * turn the place it finds into mouse clicks. After a change to the data a test calls
 * settleInventory before it looks at the page.
 */
#pragma once

#include "features/creator/creation/content_creation_page_fixture.h"
#include "features/creator/inventory/device_inventory_page.h"
#include "features/creator/inventory/device_tile_list.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"

namespace orvel::content_creation_fixture {

// The inventory page over the same fresh database and window as the content creation page.
class InventoryHarness : public ContentCreationHarness {
public:
    // Null until startInventory has run.
    DeviceInventoryPage *inventory = nullptr;

    void startInventory(QSize size = QSize(1200, 900), std::optional<qint64> highlight = std::nullopt)
    {
        inventory = new DeviceInventoryPage(container, {.highlightDeviceId = highlight});
        showPage(inventory, size);
        settleInventory();
    }
    // Waits until the section exists. After a later change the old section may already satisfy
    // this, so tests that expect new content also wait for that content.
    void settleInventory()
    {
        testing::settle();
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            return find(QStringLiteral("inventory-section")) != nullptr;
        }));
        testing::settle();
    }

    // Days count from today: 0 is due today, -1 was due yesterday, and nullopt leaves the record
    // without a date. A failed command marks the test as failed and gives 0.
    qint64 dueDevice(const QString &name, std::optional<int> dueInDays, std::optional<qint64> categoryId = std::nullopt)
    {
        const QDate today = QDate::currentDate();
        const auto created = commands()->createDevice(CreatorDevice(
            {.name = name,
             .dueDate = dueInDays ? std::optional(localMidnight(today.addDays(*dueInDays))) : std::nullopt,
             .categoryId = categoryId,
             .createdAt = Instant::now()}));
        EXPECT_TRUE(created.isSuccess());
        return created.isSuccess() ? created.value().id().value_or(0) : 0;
    }
    qint64 category(const QString &name)
    {
        const auto created = commands()->createDeviceCategory(
            CreatorDeviceCategory({.name = name, .createdAt = Instant::now(), .sortOrder = 0}));
        EXPECT_TRUE(created.isSuccess());
        return created.isSuccess() ? created.value().id().value_or(0) : 0;
    }
    // The stored category names in their order.
    QStringList storedCategories()
    {
        // Read from the table and not from the chips, so a test sees what a drop really stored.
        QStringList names;
        for (const SqlRow &row : files.query(QStringLiteral("SELECT name FROM creator_device_categories ORDER BY sort_order")))
            names << row.text(QStringLiteral("name"));
        return names;
    }
    // A record tile: the list that shows it and its row there, found by its key (or, with the
    // highlight role, by its highlight key).
    struct TilePlace {
        FittedListView *list = nullptr;
        int row = -1;
        explicit operator bool() const { return list != nullptr; }
    };
    // Several lists can share this object name, so all of them are searched; hidden ones are
    // skipped. Gives an empty place if no row matches.
    TilePlace tile(const QString &key, int role = DeviceTileModel::keyRole) const
    {
        for (FittedListView *list : window->findChildren<FittedListView *>(QStringLiteral("inventory-device-list")))
            for (int row = 0; list->isVisible() && row < list->model()->rowCount(); ++row)
                if (list->model()->index(row, 0).data(role).toString() == key)
                    return {list, row};
        return {};
    }
    static QString tileKey(qint64 id) { return QStringLiteral("creator-device-tile-") + QString::number(id); }
    // Presses a tile, or its options button (0).
    static void pressTile(const TilePlace &place, int button = -1)
    {
        // Leaves only this helper when the place is empty; the calling test goes on with its next
        // line.
        ASSERT_TRUE(place);
        const QRect at = button < 0 ? place.list->rowRect(place.row) : place.list->buttonRect(place.row, button);
        // Item views take mouse events on their viewport. A row is pressed near its top left
        // corner, a button at its centre.
        QTest::mouseClick(place.list->viewport(), Qt::LeftButton, {}, button < 0 ? at.topLeft() + QPoint(40, 12) : at.center());
        testing::settle();
    }
    // Chooses an entry of a tile's options ("Düzenle" 0, "Sil" 1).
    void chooseFromTileMenu(const TilePlace &place, int entry)
    {
        pressTile(place, 0);
        QMenu *menu = nullptr;
        // The menu is looked up repeatedly because it need not exist right after the press.
        ASSERT_TRUE(testing::waitUntil([&] { return (menu = window->findChild<QMenu *>(QStringLiteral("creator-device-menu"))); }));
        menu->actions().at(entry)->trigger();
        testing::settle();
    }
    // The figures of the summary strip, label to value.
    std::map<QString, QString> figures() const
    {
        // Sorted by label, so comparisons do not depend on the order of the cells; it stays empty
        // without a strip. Labels change with the width: "Toplam kayıt" becomes "Toplam" at 600
        // px.
        std::map<QString, QString> shown;
        if (auto *strip = find<SummaryStrip>(QStringLiteral("inventory-summary")))
            for (const SummaryStripCell *cell : strip->cells())
                shown[cell->labelText()->text()] = cell->valueText()->text();
        return shown;
    }
};

} // namespace orvel::content_creation_fixture
