/*
 * Checks the wording of device tiles, first through the plain text function and then through the
 * list model that serves the rows. Both take the current day as an argument, so the expected
 * dates, day counts and overdue flags hold on whatever day the tests run.
 */
#include "features/creator/inventory/device_tile_list.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// With today 10.03.2026: the texts of both forms, a first arrival still to come held for 0
// days, a record due today not overdue and one due yesterday overdue.
TEST(DeviceTileTexts, WriteTheDatesOfBothForms)
{
    const QDate today(2026, 3, 10);
    const CreatorDevice undated({.id = 1, .name = u"Tripod"_s});
    // Received on the 7th with today the 10th gives 10 - 7 = 3 days held.
    const CreatorDevice dueToday(
        {.id = 2, .name = u"Kamera"_s, .dueDate = Instant::local(2026, 3, 10), .receivedDate = Instant::local(2026, 3, 7)});
    const CreatorDevice late(
        {.id = 3, .name = u"Lens"_s, .dueDate = Instant::local(2026, 3, 9), .receivedDate = Instant::local(2026, 3, 12)});
    const struct {
        DeviceTile tile;
        bool dense;
        // The expected texts are category, arrival, due date and the overdue flag. The dense form
        // leaves the category empty even for the tile that has one, while the other form names a
        // missing category Kategorisiz.
        DeviceTileTexts texts;
    } cases[] = {
        {{undated}, false, {u"Kategorisiz"_s, u"İlk geliş tarihi belirtilmedi"_s, u"Son teslim tarihi belirtilmedi"_s, false}},
        {{undated}, true, {{}, u"İlk geliş yok"_s, u"Teslim tarihi yok"_s, false}},
        {{dueToday, u"Ses"_s}, false, {u"Ses"_s, u"3 gündür sende · İlk geliş: 07.03.2026"_s, u"Son teslim: 10.03.2026"_s, false}},
        {{dueToday, u"Ses"_s}, true, {{}, u"İlk geliş 07.03.2026 · 3 gün"_s, u"Teslim 10.03.2026"_s, false}},
        {{late}, false, {u"Kategorisiz"_s, u"0 gündür sende · İlk geliş: 12.03.2026"_s, u"Son teslim: 09.03.2026"_s, true}},
        {{late}, true, {{}, u"İlk geliş 12.03.2026 · 0 gün"_s, u"Teslim 09.03.2026"_s, true}},
    };
    for (const auto &each : cases) {
        const DeviceTileTexts texts = deviceTileTexts(each.tile, each.dense, today);
        EXPECT_EQ(texts, each.texts) << each.tile.device.name().toStdString() << (each.dense ? " dense: " : ": ")
                                     << texts.category.toStdString() << " | " << texts.received.toStdString() << " | "
                                     << texts.due.toStdString() << " | " << texts.overdue;
    }
}

// Every row answers its key; only the highlighted one its highlight key.
TEST(DeviceTileModel, KeysTheRowsAndTheHighlightedOne)
{
    DeviceTileModel model(true);
    // The third value of the second tile marks it as highlighted, so row 1 is the one expected
    // below.
    model.setTiles({{CreatorDevice({.id = 4, .name = u"A"_s})}, {CreatorDevice({.id = 9, .name = u"B"_s}), {}, true}},
                   QDate(2026, 3, 10));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.highlightedRow(), 1);
    const auto at = [&](int row, int role) { return model.index(row, 0).data(role); };
    EXPECT_EQ(at(0, DeviceTileModel::keyRole).toString(), u"creator-device-tile-4"_s);
    EXPECT_EQ(at(1, DeviceTileModel::keyRole).toString(), u"creator-device-tile-9"_s);
    // A row without the highlight answers an invalid QVariant, not an empty string.
    EXPECT_FALSE(at(0, DeviceTileModel::highlightRole).isValid());
    EXPECT_EQ(at(1, DeviceTileModel::highlightRole).toString(), u"calendar-highlight-device-9"_s);
    // The name is joined with the dense texts, and the empty category leaves no separator behind.
    EXPECT_EQ(at(0, Qt::DisplayRole).toString(), u"A · İlk geliş yok · Teslim tarihi yok"_s);
}

} // namespace
} // namespace orvel
