#include "features/creator/collaborations/creator_collaboration_editor_page.h"
#include "features/creator/inventory/creator_device_editor_dialog.h"
#include "features/timer/timer_record_editor_dialog.h"

#include "x11_desktop.h"

#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace orvel::x11_test {
namespace {

// A main window on the desktop for the dialogs to open over, as the program's would be.
struct HostWindow {
    HostWindow()
    {
        window.setObjectName(u"host-window"_s);
        window.resize(1100, 900);
        window.show();
    }
    QWidget window;
};

class DatePickerDialogs : public X11Desktop {
protected:
    // Picks the 15th of the month the open calendar shows with the mouse, then "Seç"; the
    // day, or none when there was no picker to pick from.
    static std::optional<QDate> pickTheFifteenth()
    {
        // The picker deletes itself once it has ended.
        const QPointer<QWidget> picker = waitForWindow(u"orvel-date-picker-calendar"_s);
        if (!picker) {
            ADD_FAILURE() << "no calendar opened";
            return std::nullopt;
        }
        auto *calendar = picker->findChild<QCalendarWidget *>(u"orvel-date-picker-calendar"_s);
        auto *days = calendar->findChild<QTableView *>(u"qt_calendar_calendarview"_s);
        // The 15th stands once in the grid: the neighbouring months show only their ends.
        QModelIndex fifteenth;
        for (int row = 0; row < days->model()->rowCount(); ++row)
            for (int column = 0; column < days->model()->columnCount(); ++column)
                if (const QModelIndex cell = days->model()->index(row, column); cell.data().toString() == u"15"_s)
                    fifteenth = cell;
        if (!fifteenth.isValid()) {
            ADD_FAILURE() << "the calendar shows no 15th";
            return std::nullopt;
        }
        click(days->viewport()->mapToGlobal(days->visualRect(fifteenth).center()));
        const QDate picked = calendar->selectedDate();
        click(picker->findChild<QWidget *>(u"orvel-date-picker-confirm"_s));
        if (!waitUntil([&] { return !picker || !picker->isVisible(); })) {
            saveScreen(u"date-picker-left-open"_s);
            ADD_FAILURE() << "the calendar stayed open after Seç";
            return std::nullopt;
        }
        return picked;
    }
};

// The record editor, after a day was picked from its calendar with the mouse, still takes
// clicks: "Ekle" saves the record with that day.
TEST_F(DatePickerDialogs, TheRecordEditorTakesClicksAfterTheCalendarClosed)
{
    HostWindow host;
    ASSERT_TRUE(waitForWindow(u"host-window"_s));
    std::vector<CreatorDeviceDraft> saved;
    showCreatorDeviceEditor(
        &host.window,
        {.customFields = CreatorCustomFieldSnapshot({}, CreatorCustomFieldScope::inventory, std::nullopt, std::nullopt, {}),
         .save = [&saved](const CreatorDeviceDraft &draft, std::function<void(std::exception_ptr)> done) {
             saved.push_back(draft);
             done(nullptr);
         }},
        [](std::optional<CreatorDeviceDraft>) {});
    QWidget *editor = waitForWindow(u"creator-device-editor"_s);
    ASSERT_TRUE(editor);
    click(editor->findChild<QWidget *>(u"creator-device-name"_s));
    type(u"Kamera"_s);
    click(editor->findChild<QWidget *>(u"creator-device-dates"_s));
    QWidget *due = editor->findChild<QWidget *>(u"creator-device-due"_s);
    ASSERT_TRUE(waitUntil([due] { return due->isVisible(); }));
    click(due);
    const std::optional<QDate> picked = pickTheFifteenth();
    ASSERT_TRUE(picked);
    EXPECT_TRUE(saveScreen(u"record-editor-after-the-date-picker"_s));

    click(editor->findChild<QWidget *>(u"creator-device-editor-save"_s));
    ASSERT_TRUE(waitUntil([&] { return !saved.empty(); })) << "the click on Ekle was lost";
    EXPECT_EQ(saved[0].name, u"Kamera"_s);
    EXPECT_EQ(saved[0].dueDate, Instant::local(picked->year(), picked->month(), picked->day()));
}

// The collaboration editor, after "Son tarih" was picked with the mouse, shows the day and
// still takes clicks: "Vazgeç" closes it.
TEST_F(DatePickerDialogs, TheCollaborationEditorTakesClicksAfterTheCalendarClosed)
{
    HostWindow host;
    ASSERT_TRUE(waitForWindow(u"host-window"_s));
    bool closed = false;
    showCreatorCollaborationEditor(&host.window, {.customFields = std::nullopt}, [&closed] { closed = true; });
    QWidget *editor = waitForWindow(u"creator-collaboration-editor"_s);
    ASSERT_TRUE(editor);
    click(editor->findChild<QWidget *>(u"creator-collaboration-details"_s));
    QWidget *pick = editor->findChild<QWidget *>(u"creator-collaboration-due-date-picker"_s);
    ASSERT_TRUE(waitUntil([pick] { return pick->isVisible(); }));
    click(pick);
    const std::optional<QDate> picked = pickTheFifteenth();
    ASSERT_TRUE(picked);
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"creator-collaboration-due-date"_s)->text(),
              picked->toString(u"yyyy-MM-dd"_s));

    click(editor->findChild<QWidget *>(u"creator-collaboration-cancel"_s));
    EXPECT_TRUE(waitUntil([&] { return closed; })) << "the click on Vazgeç was lost";
}

// The timer's record editor, after a time was confirmed in its time picker with the mouse,
// still takes clicks: "Vazgeç" closes it.
TEST_F(DatePickerDialogs, TheTimerRecordEditorTakesClicksAfterTheTimePickerClosed)
{
    HostWindow host;
    ASSERT_TRUE(waitForWindow(u"host-window"_s));
    const Instant now = Instant::local(2026, 3, 9, 14, 30);
    std::optional<std::optional<TimerRecordDraft>> result;
    showOrvelDialog<TimerRecordDraft>(
        &host.window,
        [now](QWidget *root, DialogPop<TimerRecordDraft> pop) -> QDialog * {
            return new TimerRecordEditorDialog(root, {}, std::nullopt, std::nullopt, now, [now] { return now; },
                                               std::move(pop));
        },
        [&result](std::optional<TimerRecordDraft> draft) { result = std::move(draft); });
    QWidget *editor = waitForWindow(u"timer-record-editor"_s);
    ASSERT_TRUE(editor);
    click(editor->findChild<QWidget *>(u"timer-record-start-time"_s));
    const QPointer<QWidget> picker = waitForWindow(u"orvel-time-picker-confirm"_s);
    ASSERT_TRUE(picker) << "no time picker opened";
    click(picker->findChild<QWidget *>(u"orvel-time-picker-confirm"_s));
    ASSERT_TRUE(waitUntil([&] { return !picker || !picker->isVisible(); }));

    click(editor->findChild<QWidget *>(u"timer-record-cancel"_s));
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); })) << "the click on Vazgeç was lost";
}

} // namespace
} // namespace orvel::x11_test
