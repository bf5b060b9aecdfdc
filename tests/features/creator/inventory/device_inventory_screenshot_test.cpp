/*
 * Seeds one harness with categories, device records and platform goals, then saves screenshots of
 * the inventory and of the goals page in turn. The stages share the harness and its database, so
 * the rows are stored before the first window starts. Each stage leaves the window as the next one
 * needs it: the carried chip is released before the resize, and the editor is rejected before the
 * goals page starts.
 */
#include "features/creator/inventory/device_inventory_fixture.h"

#include "features/creator/inventory/device_category_order_bar.h"

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// The inventory wide (with a highlighted record, and again while a category chip is carried)
// and narrow with the record editor open, and the content creation page with its platform
// goals wide and narrow.
TEST(DeviceInventoryScreenshots, InventoryAndGoalsWideAndNarrow)
{
    InventoryHarness harness;
    const qint64 cameras = harness.category(u"Kameralar"_s);
    const qint64 sound = harness.category(u"Ses"_s);
    const qint64 light = harness.category(u"Işık"_s);
    // The four records differ in their second argument, which is positive, negative or empty, and
    // Tripod has no category either. The id is kept because startInventory takes it as the record
    // to highlight.
    const qint64 sony = harness.dueDevice(u"Sony A7 IV"_s, 3, cameras);
    harness.dueDevice(u"GoPro"_s, -2, cameras);
    harness.dueDevice(u"Yaka mikrofonu"_s, 12, sound);
    harness.dueDevice(u"Tripod"_s, std::nullopt);
    const qint64 youtube = harness.platform(u"YouTube"_s);
    const qint64 instagram = harness.platform(u"Instagram"_s);
    // The braced list is deduced only if all the tuples have the same type, here qint64, QString
    // and int.
    for (const auto &[platform, name, target] : {std::tuple{youtube, u"Video"_s, 4}, std::tuple{youtube, u"Shorts"_s, 12},
                                                 std::tuple{instagram, u"Reels"_s, 8}})
        ASSERT_TRUE(harness.commands()
                        ->createPlatformGoal(CreatorPlatformGoal({.platformId = platform,
                                                                  .name = name,
                                                                  .targetCount = target,
                                                                  .createdAt = Instant::now(),
                                                                  .updatedAt = Instant::now()}))
                        .isSuccess());
    harness.startInventory(QSize(1300, 900), sony);
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"device_inventory_wide"_s));
    QWidget *carried = harness.find(u"device-category-chip-"_s + QString::number(cameras));
    QWidget *under = harness.find(u"device-category-chip-"_s + QString::number(light));
    ASSERT_TRUE(carried && under);
    QTest::mousePress(carried, Qt::LeftButton, {}, QPoint(20, 10));
    // The wait outlasts the long press and then the fade of the carried copy, with 100 ms to
    // spare; a shorter one could catch the copy half faded.
    QTest::qWait(DeviceCategoryOrderBar::kLongPressMs + DeviceCategoryOrderBar::kDragCopyFadeMs + 100);
    // mouseMove takes a point in the coordinates of the carried chip, so the spot on the other
    // chip is mapped through the screen.
    QTest::mouseMove(carried, carried->mapFromGlobal(under->mapToGlobal(QPoint(30, 24))));
    QTest::qWait(DeviceCategoryOrderBar::kDropFrameFadeMs + 60);
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"device_inventory_drag"_s));
    QTest::mouseRelease(carried, Qt::LeftButton, {}, QPoint(20, 10));
    harness.settleInventory();
    harness.window->resize(600, 1200);
    harness.settleInventory();
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"device_inventory_narrow"_s));
    harness.click(u"inventory-add-device"_s);
    QDialog *editor = ContentCreationHarness::waitForDialog(u"creator-device-editor"_s);
    ASSERT_TRUE(editor);
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshotWith(*harness.window, *editor, u"device_inventory_editor"_s));
    editor->reject();

    harness.start(QSize(1400, 1100));
    // The cards may appear some time after start, so the loop turns until they exist.
    EXPECT_TRUE(testing::waitUntil([&] { return harness.find(u"creator-goal-cards"_s) != nullptr; }));
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"platform_goals_wide"_s));
    harness.window->resize(600, 1600);
    harness.settleData();
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"platform_goals_narrow"_s));
}

} // namespace
} // namespace orvel::content_creation_fixture
