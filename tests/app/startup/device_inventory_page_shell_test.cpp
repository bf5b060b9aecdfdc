/*
 * Checks the inventory page from its two ways in, the sidebar and a record in the calendar.
 * Records are created through the creator commands, and what the page then shows is read from the
 * tile models by role: the key role tells which records are listed, the highlight role which one
 * is marked. Both tests wait for the creator feature first, as the page is offered only with it
 * on.
 */
#include "app/startup/desktop_workspace_pages.h"
#include "app/startup/started_program.h"
#include "features/creator/inventory/device_tile_list.h"
#include "application/creator/creator_commands.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/shell/shell_providers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::device_inventory_page_shell_test {

// What the shown record tiles answer in `role`, sorted.
QStringList shownTiles(QWidget &window, int role)
{
    // Tiles can be spread over several lists of the same object name, so the answers of the
    // visible ones are gathered into one result.
    QStringList found;
    for (auto *list : window.findChildren<QAbstractItemView *>(u"inventory-device-list"_s))
        for (int row = 0; list->isVisible() && row < list->model()->rowCount(); ++row)
            found << list->model()->index(row, 0).data(role).toString();
    // Sorting makes the result independent of the order of lists and rows. Unmarked tiles answer
    // with empty strings, which come first.
    found.sort();
    return found;
}

// "Envanter" is in the sidebar while the creator feature is on and opens the inventory page
// with the stored records.
TEST(DeviceInventoryPageShell, TheSidebarOpensTheInventory)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    const ProviderContainer &container = shell.container();
    ASSERT_TRUE(testing::waitUntil([&] { return container.read(creatorFeatureProvider); }));
    // The switch is passed in here, so both answers can be checked while the feature itself stays
    // on.
    EXPECT_TRUE(desktopWorkspacePages(container).isOffered(WorkspaceSection::inventory, {.creator = true}));
    EXPECT_FALSE(desktopWorkspacePages(container).isOffered(WorkspaceSection::inventory, {.creator = false}));
    const auto created = container.read(creatorCommandsProvider)
                             ->createDevice(CreatorDevice({.name = u"Kamera"_s, .createdAt = Instant::now()}));
    ASSERT_TRUE(created.isSuccess());
    window->resize(1300, 900);

    QWidget *entry = testing::visibleChild(*window, u"app-sidebar-section-5"_s);
    ASSERT_TRUE(entry);
    QTest::mouseClick(entry, Qt::LeftButton);
    const QString key = u"creator-device-tile-"_s + QString::number(*created.value().id());
    // Comparing the whole list proves that the stored record is there and that no other record is
    // shown.
    EXPECT_TRUE(testing::waitUntil([&] { return shownTiles(*window, DeviceTileModel::keyRole) == QStringList{key}; }));
    EXPECT_TRUE(testing::visibleChild(*window, u"device-inventory-page"_s));
}

// A record's due day in the calendar opens the inventory with that record's tile marked.
TEST(DeviceInventoryPageShell, ACalendarRecordOpensTheInventoryMarked)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    const ProviderContainer &container = shell.container();
    ASSERT_TRUE(testing::waitUntil([&] { return container.read(creatorFeatureProvider); }));
    const auto commands = container.read(creatorCommandsProvider);
    // This record has no due date. It is there so that the marked list below has a second tile
    // that must stay unmarked.
    ASSERT_TRUE(commands->createDevice(CreatorDevice({.name = u"Tripod"_s, .createdAt = Instant::now()})).isSuccess());
    // Due now, so that the calendar has an event for it in the period it opens with.
    const auto due =
        commands->createDevice(CreatorDevice({.name = u"Kamera"_s, .dueDate = Instant::now(), .createdAt = Instant::now()}));
    ASSERT_TRUE(due.isSuccess());
    const QString id = QString::number(*due.value().id());
    window->resize(1300, 900);

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-4"_s), Qt::LeftButton);
    QAbstractButton *event = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        // The button is found by the parts of its name: it starts with the calendar prefix,
        // mentions a device and ends with a hyphen and the id. The hyphen keeps ids apart: for id
        // 2 a name ending in -12 does not match. If several buttons match, the last one is taken.
        for (auto *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->objectName().startsWith(u"calendar-"_s) &&
                button->objectName().endsWith(u"-"_s + id) && button->objectName().contains(u"device"_s))
                event = button;
        return event != nullptr;
    })) << "the due day is in the calendar";
    // The button is clicked directly and not by a mouse event, so its position in the calendar
    // does not matter.
    event->click();
    const auto marks = [&] { return shownTiles(*window, DeviceTileModel::highlightRole); };
    // Two tiles are expected: the empty string of the tripod sorts first, then the camera's mark.
    // A list with both marked or none marked would fail.
    EXPECT_TRUE(testing::waitUntil([&] { return marks() == QStringList({QString(), u"calendar-highlight-device-"_s + id}); }))
        << marks().join(u',').toStdString();
}

} // namespace orvel::device_inventory_page_shell_test
