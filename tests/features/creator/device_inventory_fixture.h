/*
 * Puts the device inventory page into the base harness's window, over its database, with short
 * ways to fill and read it. Devices and categories are created through the creator commands, while
 * the category order is read back with SQL and the summary figures from the strip's own labels.
 * startInventory has to run before settleInventory or figures can find anything of the page.
 */
#pragma once

#include "content_creation_page_fixture.h"
#include "features/creator/device_inventory_page.h"
#include "features/shared/summary_strip.h"
#include "features/shared/summary_strip_cell.h"

namespace orvel::content_creation_fixture {

// The inventory page over the same fresh database and window as the content creation page.
class InventoryHarness : public ContentCreationHarness {
public:
    DeviceInventoryPage *inventory = nullptr;

    void startInventory(QSize size = QSize(1200, 900), std::optional<qint64> highlight = std::nullopt)
    {
        inventory = new DeviceInventoryPage(container, {.highlightDeviceId = highlight});
        showPage(inventory, size);
        settleInventory();
    }
    void settleInventory()
    {
        // Settles on each try until the section exists, then once more, so a test does not read
        // the page in the middle of its first build.
        testing::settle();
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            return find(QStringLiteral("inventory-section")) != nullptr;
        }));
        testing::settle();
    }

    qint64 dueDevice(const QString &name, std::optional<int> dueInDays, std::optional<qint64> categoryId = std::nullopt)
    {
        // Days count from the local date at the call: 0 is due today, -1 was due yesterday, and no
        // value stores no due date.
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
        QStringList names;
        for (const SqlRow &row : files.query(QStringLiteral("SELECT name FROM creator_device_categories ORDER BY sort_order")))
            names << row.text(QStringLiteral("name"));
        return names;
    }
    // The figures of the summary strip, label to value.
    std::map<QString, QString> figures() const
    {
        // Keyed by label, so of two cells with the same label the later one stays; without a strip
        // the map is empty.
        std::map<QString, QString> shown;
        if (auto *strip = find<SummaryStrip>(QStringLiteral("inventory-summary")))
            for (const SummaryStripCell *cell : strip->cells())
                shown[cell->labelText()->text()] = cell->valueText()->text();
        return shown;
    }
};

} // namespace orvel::content_creation_fixture
