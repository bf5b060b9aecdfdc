#include "features/creator/inventory/device_inventory_fixture.h"

#include "features/creator/inventory/device_category_order_bar.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// Due today and in 7 days count as soon due, in 8 days as neither, yesterday as overdue; the
// overdue figure turns to the error colour only when it is above 0.
TEST(DeviceInventoryPage, CountsSoonDueAndOverdueRecordsByTheirDay)
{
    InventoryHarness harness;
    harness.startInventory();
    EXPECT_EQ(harness.figures(), (std::map<QString, QString>{{u"Toplam kayıt"_s, u"0"_s},
                                                             {u"7 gün içinde"_s, u"0"_s},
                                                             {u"Tarihi geçmiş"_s, u"0"_s}}));
    EXPECT_TRUE(harness.find(u"inventory-empty"_s));
    EXPECT_EQ(harness.text(u"inventory-categories-note"_s), u"Henüz kategori yok"_s);

    harness.dueDevice(u"Bugün"_s, 0);
    harness.dueDevice(u"Yedi gün"_s, 7);
    harness.dueDevice(u"Sekiz gün"_s, 8);
    harness.dueDevice(u"Dün"_s, -1);
    harness.dueDevice(u"Tarihsiz"_s, std::nullopt);
    harness.settleInventory();
    EXPECT_TRUE(testing::waitUntil([&] { return harness.figures()[u"Toplam kayıt"_s] == u"5"_s; }));
    EXPECT_EQ(harness.figures(), (std::map<QString, QString>{{u"Toplam kayıt"_s, u"5"_s},
                                                             {u"7 gün içinde"_s, u"2"_s},
                                                             {u"Tarihi geçmiş"_s, u"1"_s}}));
    EXPECT_FALSE(harness.find(u"inventory-empty"_s));

    harness.window->resize(600, 900);
    testing::settle();
    EXPECT_EQ(harness.figures(), (std::map<QString, QString>{{u"Toplam"_s, u"5"_s}, {u"7 gün"_s, u"2"_s}, {u"Geciken"_s, u"1"_s}}));
}

// Records stand under their category in category order; records without one, also those of a
// deleted category, last under "Kategorisiz"; a category without records has no group.
TEST(DeviceInventoryPage, GroupsRecordsByCategoryWithUncategorisedLast)
{
    InventoryHarness harness;
    const qint64 cameras = harness.category(u"Kameralar"_s);
    const qint64 sound = harness.category(u"Ses"_s);
    harness.category(u"Boş"_s);
    harness.dueDevice(u"Mikrofon"_s, 3, sound);
    harness.dueDevice(u"Tripod"_s, std::nullopt);
    harness.dueDevice(u"A7"_s, 1, cameras);
    harness.startInventory();
    const auto groups = [&] {
        QStringList names;
        for (QWidget *group : harness.window->findChildren<QWidget *>())
            if (group->isVisible() && group->objectName().startsWith(u"creator-device-group-"_s))
                names << group->objectName().mid(21);
        return names;
    };
    EXPECT_EQ(groups(), (QStringList{u"Kameralar"_s, u"Ses"_s, u"Kategorisiz"_s}));
    ASSERT_TRUE(harness.commands()->deleteDeviceCategory(sound).isSuccess());
    harness.settleInventory();
    EXPECT_TRUE(testing::waitUntil([&] { return groups() == QStringList({u"Kameralar"_s, u"Kategorisiz"_s}); }))
        << groups().join(u',').toStdString();
}

TEST(DeviceCategoryOrderBar, DropsACategoryBeforeTheOneItLandsOn)
{
    const struct {
        int from, target;
        std::optional<int> to;
    } cases[] = {{0, 2, 1}, {3, 1, 1}, {0, 1, std::nullopt}, {1, 1, std::nullopt}, {2, 0, 0}};
    for (const auto &each : cases)
        EXPECT_EQ(deviceCategoryDropIndex(each.from, each.target), each.to) << each.from << "→" << each.target;
}

// A long press picks a chip up and the release over another chip stores the new order; a
// drop on the right-hand neighbour stores nothing, and a press that ends early renames.
TEST(DeviceInventoryPage, LongPressDragReordersTheStoredCategories)
{
    InventoryHarness harness;
    std::vector<qint64> ids;
    for (const QString &name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
        ids.push_back(harness.category(name));
    harness.startInventory();
    ASSERT_EQ(harness.storedCategories(), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    const auto chip = [&](qint64 id) { return harness.find(u"device-category-chip-"_s + QString::number(id)); };
    const auto drag = [&](qint64 from, qint64 onto) {
        QWidget *source = chip(from);
        QWidget *target = chip(onto);
        ASSERT_TRUE(source && target);
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::qWait(DeviceCategoryOrderBar::kLongPressMs + 80);
        const QPoint over = source->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        QTest::mouseMove(source, over);
        QTest::mouseRelease(source, Qt::LeftButton, {}, over);
        harness.settleInventory();
    };

    drag(ids[0], ids[1]);
    EXPECT_EQ(harness.storedCategories(), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    EXPECT_FALSE(ContentCreationHarness::dialog(u"creator-name-editor"_s)) << "a drag is no press";

    drag(ids[0], ids[2]);
    EXPECT_TRUE(testing::waitUntil([&] { return harness.storedCategories() == QStringList({u"B"_s, u"A"_s, u"C"_s, u"D"_s}); }))
        << harness.storedCategories().join(u',').toStdString();

    QWidget *first = chip(ids[1]);
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, 10));
    QDialog *rename = ContentCreationHarness::waitForDialog(u"creator-name-editor"_s);
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->findChild<QLineEdit *>(u"creator-name-editor-field"_s)->text(), u"B"_s);
    rename->reject();
}

// While a chip is carried, its place shows it faded and a copy of its handle and name fades in
// over 200 ms under the pointer and follows it; the chip under the pointer gets its frame over
// 120 ms and loses it again when the pointer leaves. A release on the chip itself stores nothing.
TEST(DeviceCategoryOrderBar, ACarriedChipFollowsThePointerAndFramesTheChipUnderIt)
{
    InventoryHarness harness;
    std::vector<qint64> ids;
    for (const QString &name : {u"A"_s, u"B"_s, u"C"_s})
        ids.push_back(harness.category(name));
    harness.startInventory();
    const auto key = [&](const QString &prefix, int at) { return prefix + QString::number(ids[size_t(at)]); };
    QWidget *source = harness.find(key(u"device-category-chip-"_s, 0));
    QWidget *target = harness.find(key(u"device-category-chip-"_s, 2));
    QWidget *frame = harness.find(key(u"device-category-frame-"_s, 2));
    ASSERT_TRUE(source && target && frame);
    const auto opacity = [](QWidget *widget) {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    EXPECT_EQ(opacity(frame), 0.0);

    const QPoint grab(20, 10);
    QTest::mousePress(source, Qt::LeftButton, {}, grab);
    QTest::qWait(DeviceCategoryOrderBar::kLongPressMs / 2);
    EXPECT_FALSE(harness.find(u"device-category-drag-copy"_s)) << "picked up only after 500 ms";
    // Taken the moment it appears: a fixed wait on a loaded machine could outlast the fade.
    QWidget *copy = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (copy = harness.find(u"device-category-drag-copy"_s)) != nullptr; }, 5000));
    EXPECT_LT(opacity(copy), 1.0) << "the copy fades in";
    EXPECT_DOUBLE_EQ(opacity(source), 0.35);
    QStringList texts;
    for (const QLabel *label : copy->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    EXPECT_EQ(texts, QStringList{u"A"_s});
    EXPECT_FALSE(copy->findChild<QAbstractButton *>()) << "the copy has no delete button";

    const QPoint over = source->mapFromGlobal(target->mapToGlobal(target->rect().center()));
    QTest::mouseMove(source, over);
    EXPECT_EQ(copy->mapToGlobal(grab), target->mapToGlobal(target->rect().center())) << "the copy goes with the pointer";
    EXPECT_LT(opacity(frame), 1.0) << "the frame fades in";
    QTest::qWait(DeviceCategoryOrderBar::kDragCopyFadeMs + 60);
    EXPECT_DOUBLE_EQ(opacity(copy), 1.0);
    EXPECT_DOUBLE_EQ(opacity(frame), 1.0);

    QTest::mouseMove(source, grab);
    QTest::qWait(DeviceCategoryOrderBar::kDropFrameFadeMs + 60);
    EXPECT_DOUBLE_EQ(opacity(frame), 0.0) << "the frame goes when the pointer leaves";
    QTest::mouseRelease(source, Qt::LeftButton, {}, grab);
    harness.settleInventory();
    EXPECT_FALSE(harness.find(u"device-category-drag-copy"_s));
    EXPECT_EQ(harness.storedCategories(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
}

// Wide and medium pages put a group's records into an equal-width grid of dense tiles, two
// columns where 350 px fit twice (the odd one starts the next row at the left) and one where
// not, also after a resize within the medium width; a compact page lists regular tiles. A
// dense tile opens the editor when pressed, a regular one does nothing.
TEST(DeviceInventoryPage, LaysTheTilesOutInAGridOrOneBelowTheOther)
{
    InventoryHarness harness;
    const qint64 sound = harness.category(u"Ses"_s);
    std::vector<qint64> ids;
    for (int at = 0; at < 3; ++at)
        ids.push_back(harness.dueDevice(u"Kayıt %1"_s.arg(at), at, sound));
    harness.startInventory(QSize(1300, 900));
    const struct {
        int width;
        bool dense;
        int columns;
    } cases[] = {{1300, true, 2}, {900, true, 2}, {800, true, 1}, {600, false, 1}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.width);
        harness.window->resize(each.width, 900);
        harness.settleInventory();
        std::vector<QRect> cells;
        InventoryHarness::TilePlace first;
        ASSERT_TRUE(testing::waitUntil([&] {
            first = harness.tile(InventoryHarness::tileKey(ids[0]));
            return first && static_cast<DeviceTileModel *>(first.list->model())->isDense() == each.dense;
        }));
        for (int at = 0; at < 3; ++at) {
            const auto place = harness.tile(InventoryHarness::tileKey(ids[size_t(at)]));
            ASSERT_TRUE(place);
            EXPECT_EQ(place.list, first.list);
            cells.push_back(place.list->rowRect(place.row));
            EXPECT_EQ(place.list->indexAt(cells.back().center()).row(), place.row);
        }
        EXPECT_GT(first.list->height(), cells[2].center().y()) << "the list is as tall as its rows";
        if (each.columns == 2) {
            EXPECT_EQ(cells[0].top(), cells[1].top());
            EXPECT_EQ(cells[0].width(), cells[1].width());
            EXPECT_GT(cells[1].left(), cells[0].left());
            EXPECT_GT(cells[2].top(), cells[0].top());
            EXPECT_EQ(cells[2].left(), cells[0].left());
        } else {
            EXPECT_EQ(cells[1].left(), cells[0].left());
            EXPECT_GT(cells[1].top(), cells[0].top());
            EXPECT_GE(cells[0].width(), 350);
        }
        InventoryHarness::pressTile(harness.tile(InventoryHarness::tileKey(ids[1])));
        QDialog *editor = ContentCreationHarness::dialog(u"creator-device-editor"_s);
        EXPECT_EQ(editor != nullptr, each.dense);
        if (editor) {
            EXPECT_EQ(editor->findChild<QLineEdit *>(u"creator-device-name"_s)->text(), u"Kayıt 1"_s);
            editor->reject();
            testing::settle();
        }
    }
}

// [A, B, C] from 0 to 2 sends [B, C, A] with the shown [A, B, C], which the store takes; a bar
// whose shown order is no longer the stored one is refused with the command's message.
TEST(DeviceInventoryPage, ReorderStoresTheMovedOrderAgainstTheShownOne)
{
    InventoryHarness harness;
    std::vector<CreatorDeviceCategory> shown;
    for (const QString &name : {u"A"_s, u"B"_s, u"C"_s})
        shown.push_back(CreatorDeviceCategory({.id = harness.category(name), .name = name}));
    const auto id = [&](int at) { return *shown[size_t(at)].id(); };
    harness.startInventory();
    auto *stale = harness.find<DeviceCategoryOrderBar>(u"device-category-bar"_s);
    ASSERT_TRUE(stale);

    const DeviceCategoryReorder order = reorderDeviceCategories(shown, 0, 2);
    EXPECT_EQ(order.orderedIds, (std::vector<qint64>{id(1), id(2), id(0)}));
    EXPECT_EQ(order.shownIds, (std::vector<qint64>{id(0), id(1), id(2)}));
    ASSERT_TRUE(harness.commands()->reorderDeviceCategories(order.orderedIds, order.shownIds).isSuccess());
    EXPECT_EQ(harness.storedCategories(), (QStringList{u"B"_s, u"C"_s, u"A"_s}));

    // The bar still shows [A, B, C].
    stale->acceptDrop(2, 0);
    testing::settle();
    EXPECT_EQ(harness.storedCategories(), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
    EXPECT_FALSE(harness.message().isEmpty());
}

// Deleting asks first; "Sil" removes the record, "Vazgeç" keeps it.
TEST(DeviceInventoryPage, DeletingARecordAsksFirst)
{
    InventoryHarness harness;
    const qint64 id = harness.dueDevice(u"Kamera"_s, 2);
    harness.startInventory();
    const auto askDelete = [&] {
        harness.chooseFromTileMenu(harness.tile(InventoryHarness::tileKey(id)), 1);
        return ContentCreationHarness::waitForDialog(u"inventory-confirm-dialog"_s);
    };
    QDialog *ask = askDelete();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->findChild<QLabel *>(u"inventory-confirm-text"_s)->text(), u"“Kamera” envanterden silinecek."_s);
    ContentCreationHarness::clickIn(ask, u"inventory-confirm-cancel"_s);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM creator_devices"_s), 1);
    ContentCreationHarness::clickIn(askDelete(), u"inventory-confirm-confirm"_s);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM creator_devices"_s), 0);
}

// A highlighted record is marked and scrolled into view once, in the compact list and in the
// grid; a rebuild leaves the scroll alone.
TEST(DeviceInventoryPage, ScrollsAHighlightedRecordIntoViewOnce)
{
    // The grid holds two records a row: twice as many leave room below the middle one.
    const struct {
        QSize size;
        int records;
    } cases[] = {{QSize(600, 700), 30}, {QSize(1300, 700), 60}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.size.width());
        InventoryHarness harness;
        qint64 middle = 0;
        for (int at = 0; at < each.records; ++at) {
            const qint64 id = harness.dueDevice(u"Kayıt %1"_s.arg(at, 2, 10, QChar(u'0')), at);
            middle = at == each.records / 2 ? id : middle;
        }
        harness.startInventory(each.size, middle);
        auto *scroll = harness.find<QScrollArea>(u"inventory-scroll"_s);
        ASSERT_TRUE(scroll);
        ASSERT_TRUE(testing::waitUntil([&] { return scroll->verticalScrollBar()->value() > 0; }));
        const auto tile =
            harness.tile(u"calendar-highlight-device-"_s + QString::number(middle), DeviceTileModel::highlightRole);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile.list->model()->index(tile.row, 0).data(DeviceTileModel::keyRole).toString(),
                  InventoryHarness::tileKey(middle));
        const int top = tile.list->viewport()->mapTo(scroll->widget(), tile.list->rowRect(tile.row).topLeft()).y() -
                        scroll->verticalScrollBar()->value();
        EXPECT_NEAR(top, scroll->viewport()->height() / 5, 4);

        scroll->verticalScrollBar()->setValue(0);
        harness.dueDevice(u"Yeni"_s, 1);
        harness.settleInventory();
        testing::settle();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    }
}

} // namespace
} // namespace orvel::content_creation_fixture
