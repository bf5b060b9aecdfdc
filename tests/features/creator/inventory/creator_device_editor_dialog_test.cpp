/*
 * Runs the device editor dialog with a save that the tests complete by hand, and finally through
 * the inventory page with its real database. In the tests that call openEditor, the save callback
 * only records the draft and keeps the dialog's completion function in a HeldSave. A test can
 * therefore look at the form while a save is still running, then end it with success or an error.
 * PendingEditorSaves takes the part of a closing tab, whose flush must learn how the running save
 * ended. The last test goes through the page's own button and tile and reads the stored rows back
 * with SQL.
 */
#include "features/creator/inventory/device_inventory_fixture.h"

#include "core/errors/errors.h"
#include "features/creator/inventory/creator_device_editor_dialog.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// A save the test answers by hand, and what the dialog gave back.
struct HeldSave {
    // Grows by one for each save the dialog really starts, so its size shows whether a press was
    // ignored or refused.
    std::vector<CreatorDeviceDraft> sent;
    // Empty until the first save starts and replaced by each later one. A null pointer reports
    // success, anything else is the failure.
    std::function<void(std::exception_ptr)> answer;
    // The outer optional stays empty until the dialog reports back; the inner one is the draft,
    // which may itself be absent.
    std::optional<std::optional<CreatorDeviceDraft>> result;
};

// Opens the dialog and finds it by its object name, so a dialog with that name from an earlier
// round has to be closed first. Callers assert the result before using it.
QDialog *openEditor(QWidget *context, HeldSave &held, PendingEditorSaves &saves,
                    std::optional<CreatorDevice> initial = std::nullopt, std::vector<CreatorDeviceCategory> categories = {})
{
    showCreatorDeviceEditor(context,
                            {.initial = std::move(initial),
                             .categories = std::move(categories),
                             .customFields = CreatorCustomFieldSnapshot({}, CreatorCustomFieldScope::inventory, std::nullopt, std::nullopt, {}),
                             .save =
                                 [&held](const CreatorDeviceDraft &draft, std::function<void(std::exception_ptr)> done) {
                                     // The draft comes in by reference, so a copy is kept for the
                                     // checks that follow.
                                     held.sent.push_back(draft);
                                     // Nothing calls done here: the save counts as running until
                                     // the test calls held.answer.
                                     held.answer = std::move(done);
                                 },
                             .saves = &saves},
                            [&held](std::optional<CreatorDeviceDraft> draft) { held.result = std::move(draft); });
    return ContentCreationHarness::waitForDialog(u"creator-device-editor"_s);
}

// While the save runs the form is locked, a back action and both buttons do nothing, and a
// closing tab's flush waits for the save: true once it was stored, and the dialog closes.
TEST(CreatorDeviceEditor, LocksWhileSavingAndAClosingTabWaitsForTheSave)
{
    InventoryHarness harness;
    harness.startInventory();
    PendingEditorSaves saves;
    HeldSave held;
    QDialog *editor = openEditor(harness.window.get(), held, saves);
    ASSERT_TRUE(editor);
    auto *name = editor->findChild<QLineEdit *>(u"creator-device-name"_s);
    // The spaces around the name are typed on purpose: the draft below must carry "Kamera" without
    // them.
    QTest::keyClicks(name, u"  Kamera  "_s);
    ContentCreationHarness::clickIn(editor, u"creator-device-editor-save"_s);
    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(held.sent.size(), 1u);
    EXPECT_EQ(held.sent[0].name, u"Kamera"_s);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(saves.isRegistered(editor));

    ContentCreationHarness::clickIn(editor, u"creator-device-editor-save"_s);
    ContentCreationHarness::clickIn(editor, u"creator-device-editor-cancel"_s);
    // QDialog calls reject() for the Escape key, so this stands for leaving without a button.
    editor->reject();
    testing::settle();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(held.sent.size(), 1u) << "a second press sends nothing";

    // Three states matter: empty while the flush has not answered, then true or false.
    std::optional<bool> flushed;
    saves.flushAll([&](bool saved) { flushed = saved; });
    testing::settle();
    // This tests whether the optional holds a value, not the bool in it; an answer of false would
    // fail here too.
    EXPECT_FALSE(flushed) << "the flush waits for the running save";
    held.answer(nullptr);
    testing::settle();
    EXPECT_EQ(flushed, true);
    // Checks both layers: the dialog has reported, and it reported a draft.
    ASSERT_TRUE(held.result && *held.result);
    EXPECT_EQ((*held.result)->name, u"Kamera"_s);
    EXPECT_FALSE(ContentCreationHarness::dialog(u"creator-device-editor"_s));
}

// A failed save unlocks the form with its message, keeps the input and reports false to the
// waiting flush; an error without a message gives the general one.
TEST(CreatorDeviceEditor, AFailedSaveShowsItsMessageAndTheFlushReportsFalse)
{
    InventoryHarness harness;
    harness.startInventory();
    PendingEditorSaves saves;
    HeldSave held;
    QDialog *editor = openEditor(harness.window.get(), held, saves);
    ASSERT_TRUE(editor);
    auto *name = editor->findChild<QLineEdit *>(u"creator-device-name"_s);
    // Looks the label up again on every call, so the checks hold no pointer to it between saves.
    const auto error = [&] { return editor->findChild<QLabel *>(u"creator-device-editor-error"_s); };

    // A name of spaces only is refused before the save callback runs, so no draft is recorded.
    name->setText(u"   "_s);
    ContentCreationHarness::clickIn(editor, u"creator-device-editor-save"_s);
    EXPECT_TRUE(held.sent.empty());
    EXPECT_EQ(error()->text(), u"Kayıt adı yazın."_s);

    name->setText(u"Kamera"_s);
    // Each error with the text the form must show: a StateError's own message is passed on, while
    // the "disk" of a plain runtime_error is replaced by the general sentence.
    const std::pair<std::exception_ptr, QString> failures[] = {
        {std::make_exception_ptr(StateError(u"Envanter kaydı bulunamadı."_s)), u"Envanter kaydı bulunamadı."_s},
        {std::make_exception_ptr(std::runtime_error("disk")), u"Kaydetme başarısız oldu. Lütfen tekrar deneyin."_s},
    };
    // The second round also shows that the form can be saved again after a failure without typing
    // anything anew.
    for (const auto &[thrown, shown] : failures) {
        ContentCreationHarness::clickIn(editor, u"creator-device-editor-save"_s);
        std::optional<bool> flushed;
        // Has to come before the answer: once the save has failed the editor is no longer
        // registered, and the flush would have no running save to wait for.
        saves.flushAll([&](bool saved) { flushed = saved; });
        held.answer(thrown);
        testing::settle();
        EXPECT_EQ(flushed, false);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(name->isEnabled());
        EXPECT_EQ(name->text(), u"Kamera"_s);
        EXPECT_EQ(error()->text(), shown);
        EXPECT_FALSE(saves.isRegistered(editor));
    }
    // Two failed saves must not have reported anything to the caller, since the dialog is still
    // open.
    EXPECT_FALSE(held.result);
}

// The dates open only for a record that has one; without categories there is no drop-down and
// the record keeps its category.
TEST(CreatorDeviceEditor, OpensTheDatesOnlyWithADateAndKeepsAnUnlistedCategory)
{
    InventoryHarness harness;
    harness.startInventory();
    PendingEditorSaves saves;
    // Category 9 is not offered to the dialog, as openEditor passes an empty category list by
    // default.
    const CreatorDevice received({.id = 4, .name = u"Lens"_s, .receivedDate = Instant::local(2026, 1, 5), .categoryId = 9});
    const struct {
        CreatorDevice device;
        bool expanded;
    } cases[] = {{CreatorDevice({.id = 3, .name = u"Tripod"_s}), false}, {received, true}};
    for (const auto &each : cases) {
        HeldSave held;
        QDialog *editor = openEditor(harness.window.get(), held, saves, each.device);
        ASSERT_TRUE(editor);
        // isVisible() is true only if the parents are shown too, so this needs the open dialog and
        // not just an unfolded section.
        EXPECT_EQ(editor->findChild<QWidget *>(u"creator-device-dates-body"_s)->isVisible(), each.expanded)
            << each.device.name().toStdString();
        EXPECT_FALSE(editor->findChild<QComboBox *>(u"creator-device-category"_s));
        ContentCreationHarness::clickIn(editor, u"creator-device-editor-save"_s);
        ASSERT_EQ(held.sent.size(), 1u);
        // Both sides are optionals: the tripod must send an empty category and date, the lens 9
        // and 5 January 2026.
        EXPECT_EQ(held.sent[0].categoryId, each.device.categoryId());
        EXPECT_EQ(held.sent[0].receivedDate, each.device.receivedDate());
        // Finishes the save so that the dialog closes before held, which its callbacks refer to,
        // ends with this round.
        held.answer(nullptr);
        testing::settle();
    }
}

// The form is 420 px wide in a wide window and keeps within a narrow one; in a low window the
// dialog stays inside it and the form scrolls.
TEST(CreatorDeviceEditor, TheFormIsAtMost420WideAndScrollsInALowWindow)
{
    InventoryHarness harness;
    harness.startInventory();
    PendingEditorSaves saves;
    // The due date opens the dates section, which makes the form taller.
    const CreatorDevice dated({.id = 3, .name = u"Lens"_s, .dueDate = Instant::local(2026, 1, 5)});
    const struct {
        QSize window;
        // The expected width in the narrow window is 440 - 48 = 392, below the limit of 420.
        int formWidth;
        bool scrolls;
    } cases[] = {{QSize(1200, 900), 420, false}, {QSize(440, 330), 440 - 48, true}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.window.width());
        harness.window->resize(each.window);
        testing::settle();
        HeldSave held;
        QDialog *editor = openEditor(harness.window.get(), held, saves, dated);
        ASSERT_TRUE(editor);
        testing::settle();
        auto *scroll = editor->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll && scroll->widget());
        EXPECT_LE(editor->width(), each.window.width());
        EXPECT_LE(editor->height(), each.window.height());
        // A visible scroll bar takes its width from the form, so both are added up: in the low
        // window form and bar together make 392.
        EXPECT_EQ(scroll->widget()->width() + (scroll->verticalScrollBar()->isVisible() ? scroll->verticalScrollBar()->width() : 0),
                  each.formWidth);
        // The maximum of the scroll bar is 0 when the whole form fits into the view.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, each.scrolls);
        EXPECT_TRUE(testing::saveScreenshotWith(*harness.window, *editor, u"device_editor_%1"_s.arg(each.window.width())));
        // Closes this dialog before the next round looks one up by the same name.
        editor->reject();
        testing::settle();
    }
}

// "Kayıt ekle" on the page stores the record with its category; editing it stores the change.
TEST(CreatorDeviceEditor, ThePageAddsAndEditsRecords)
{
    InventoryHarness harness;
    // Created before the page starts, so that the drop-down can offer it at index 1, after
    // "Kategorisiz" at 0.
    const qint64 sound = harness.category(u"Ses"_s);
    harness.startInventory();
    harness.click(u"inventory-add-device"_s);
    QDialog *editor = ContentCreationHarness::waitForDialog(u"creator-device-editor"_s);
    ASSERT_TRUE(editor);
    editor->findChild<QLineEdit *>(u"creator-device-name"_s)->setText(u"Mikrofon"_s);
    auto *category = editor->findChild<QComboBox *>(u"creator-device-category"_s);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->itemText(0), u"Kategorisiz"_s);
    category->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user,
    // so the test emits it itself.
    category->activated(1);
    ContentCreationHarness::clickIn(editor, u"creator-device-editor-save"_s);
    EXPECT_FALSE(ContentCreationHarness::dialog(u"creator-device-editor"_s));
    const std::vector<SqlRow> rows = harness.files.query(u"SELECT id, name, category_id FROM creator_devices"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(u"name"_s), u"Mikrofon"_s);
    EXPECT_EQ(rows[0].integer(u"category_id"_s), sound);

    harness.settleInventory();
    InventoryHarness::TilePlace tile;
    const QString key = InventoryHarness::tileKey(rows[0].integer(u"id"_s));
    // Assigns inside the condition: tile() gives an empty place until the rebuilt list shows the
    // new record.
    ASSERT_TRUE(testing::waitUntil([&] { return bool(tile = harness.tile(key)); }));
    // At the default width of 1200 the tiles are dense, and pressing a dense tile opens the
    // editor.
    InventoryHarness::pressTile(tile);
    editor = ContentCreationHarness::waitForDialog(u"creator-device-editor"_s);
    ASSERT_TRUE(editor);
    editor->findChild<QLineEdit *>(u"creator-device-name"_s)->setText(u"Yaka mikrofonu"_s);
    ContentCreationHarness::clickIn(editor, u"creator-device-editor-save"_s);
    EXPECT_EQ(harness.files.value(u"SELECT name FROM creator_devices"_s).toText(), u"Yaka mikrofonu"_s);
}

} // namespace
} // namespace orvel::content_creation_fixture
