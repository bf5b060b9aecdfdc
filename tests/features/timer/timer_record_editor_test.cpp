/*
 * Drives the timer record editor through its real dialogs and checks the outcome in the widgets,
 * the shown message and the database rows. Most tests build a harness, show its page, create a
 * category as the target and start the editor flow; they then wait for the dialog by name, act on
 * its widgets and wait until the flow's callback sets `ended`. Only then are message and rows
 * read. The duration test opens the dialog directly instead, to see the draft it hands back before
 * anything is stored. The harness clock stands at 12:00 on 8 January 2025, which gives the default
 * span 11:30 to 12:00.
 */
#include "timer_screens_fixture.h"

#include "features/timer/timer_record_editor.h"
#include "features/timer/timer_record_editor_dialog.h"
#include "features/timer/timer_texts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::timer_screens_fixture {
namespace {

QString text(QWidget *parent, const QString &key)
{
    if (auto *button = TimerScreensHarness::in<QAbstractButton>(parent, key))
        return button->text();
    if (auto *field = TimerScreensHarness::in<QLineEdit>(parent, key))
        return field->text();
    auto *label = TimerScreensHarness::in<QLabel>(parent, key);
    return label ? label->text() : u"<none: "_s + key + u'>';
}

// Replaces the duration the way a user would. Key events make QLineEdit emit textEdited, which
// setText does not.
void retype(QWidget *editor, const QString &value)
{
    auto *field = TimerScreensHarness::in<QLineEdit>(editor, u"timer-record-duration"_s);
    field->selectAll();
    // The Backspace does the emptying on its own when `value` is "", because keyClicks then sends
    // nothing.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, value);
    testing::settle();
}

// Picks a time of day in the field `key` ("timer-record-start") through the time picker.
void pickTime(QWidget *editor, const QString &key, int hour, int minute)
{
    TimerScreensHarness::click(editor, key + u"-time"_s);
    QLineEdit *hourField = nullptr;
    // The picker is a window of its own, so its hour field is looked up among all widgets of the
    // application; the visibility test skips pickers that are hidden. A failed ASSERT leaves this
    // helper but not the calling test.
    ASSERT_TRUE(testing::waitUntil([&] {
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == u"orvel-time-picker-hour"_s && widget->isVisible())
                hourField = static_cast<QLineEdit *>(widget);
        return hourField != nullptr;
    }));
    // The minute field and the confirm button are searched from the hour field's own window, so
    // they belong to the same picker.
    QWidget *picker = hourField->window();
    hourField->setText(QString::number(hour));
    TimerScreensHarness::in<QLineEdit>(picker, u"orvel-time-picker-minute"_s)->setText(QString::number(minute));
    TimerScreensHarness::click(picker, u"orvel-time-picker-confirm"_s);
}

// Gives an empty string both when the error label is missing and when it is there without text.
QString errorLine(QWidget *editor)
{
    auto *error = TimerScreensHarness::in<QLabel>(editor, u"timer-record-error"_s);
    return error ? error->text() : QString();
}

TEST(TimerTexts, DurationsReadAndWriteAsHoursMinutesAndSeconds)
{
    // Hours are not wrapped at a day: 360000 seconds read 100:00:00. A negative duration reads as
    // zero, and 3907 = 3600 + 5 × 60 + 7 shows the padding of single digits.
    for (const auto &[seconds, text] : std::vector<std::pair<qint64, const char *>>{
             {0, "00:00:00"}, {1800, "00:30:00"}, {3661, "01:01:01"}, {3907, "01:05:07"}, {360000, "100:00:00"}, {-5, "00:00:00"}})
        EXPECT_EQ(formatTimerDuration(seconds), QString::fromUtf8(text)) << seconds;
    EXPECT_EQ(formatTimerDateTime(Instant::local(2025, 3, 5, 9, 7, 5)), u"05.03.2025 09:07:05"_s);
}

// The duration field as one table: a valid text above zero closes the editor with exactly that
// many seconds; any other text keeps it open with the duration message.
TEST(TimerRecordEditor, TheDurationFieldTakesHoursMinutesAndSecondsAboveZero)
{
    struct Case {
        const char *typed;
        std::optional<qint64> seconds;
    };
    // Accepted are single digits (1:5:7 is 3600 + 300 + 7 = 3907), blanks around the text or a
    // part, a plus sign, and hours past 24. Refused are minutes above 59, fewer or more than three
    // parts, an empty part, a minus sign, and the well-formed 00:00:00, which is not above zero.
    for (const Case &c : {Case{"1:5:7", 3907}, Case{" 01:30:00 ", 5400}, Case{"+1: 00 :00", 3600}, Case{"100:00:00", 360000},
                          Case{"0:90:00", {}}, Case{"1:30", {}}, Case{"90", {}}, Case{"01:30:00:00", {}}, Case{"", {}},
                          Case{"00:00:00", {}}, Case{"-1:00:00", {}}, Case{"1::00", {}}}) {
        SCOPED_TRACE(c.typed);
        TimerScreensHarness harness;
        harness.show();
        const TimerRecordTarget work = harness.category(u"İş"_s);
        // The outer optional tells whether the dialog has closed, the inner one whether it closed
        // with a draft. Without the outer one, an editor still open would look like one that was
        // cancelled.
        std::optional<std::optional<TimerRecordDraft>> result;
        showOrvelDialog<TimerRecordDraft>(
            harness.page,
            [&](QWidget *root, DialogPop<TimerRecordDraft> pop) {
                // The editor takes the current time as a value and the clock itself as well; both
                // come from the harness, so the machine's time plays no part.
                return new TimerRecordEditorDialog(root, {work}, work, std::nullopt, harness.clocks.clock()(),
                                                   harness.clocks.clock(), std::move(pop));
            },
            [&](std::optional<TimerRecordDraft> draft) { result = draft; });
        QDialog *editor = TimerScreensHarness::waitForDialog(u"timer-record-editor"_s);
        ASSERT_NE(editor, nullptr);
        retype(editor, QString::fromUtf8(c.typed));
        TimerScreensHarness::click(editor, u"timer-record-save"_s);
        if (c.seconds) {
            ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
            ASSERT_TRUE(result->has_value());
            EXPECT_EQ((*result)->durationSeconds, *c.seconds);
            EXPECT_EQ((*result)->source, TimerRecordSource::manual);
        } else {
            // The callback has not run, so the editor is still open.
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(errorLine(editor), u"Süre SS:DD:SN biçiminde ve sıfırdan büyük olmalı."_s);
            // Closes the refused editor while `result`, which the callback writes by reference,
            // still exists, and before the next case builds its own harness.
            editor->reject();
            testing::settle();
        }
    }
}

// A new record starts half an hour before now; start, end and duration then follow the last
// edit, and the record is saved as typed.
TEST(TimerRecordEditor, ANewRecordFollowsTheLastEditAndIsSaved)
{
    TimerScreensHarness harness;
    harness.show();
    const TimerRecordTarget work = harness.category(u"İş"_s);
    bool ended = false;
    // The empty request names neither a record nor a preferred target, so the editor comes up with
    // the one category there is.
    showTimerRecordEditor(harness.page, *harness.container, {}, [&] { ended = true; });
    QDialog *editor = TimerScreensHarness::waitForDialog(u"timer-record-editor"_s);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u"Manuel süre ekle"_s);
    EXPECT_EQ(text(editor, u"timer-record-target-title"_s), u"İş"_s);
    EXPECT_EQ(text(editor, u"timer-record-target-kind"_s), u"Kategori · Kategori"_s);
    EXPECT_EQ(text(editor, u"timer-record-start-date"_s), u"08.01.2025"_s);
    EXPECT_EQ(text(editor, u"timer-record-start-time"_s), u"11:30:00"_s);
    EXPECT_EQ(text(editor, u"timer-record-end-time"_s), u"12:00:00"_s);
    EXPECT_EQ(text(editor, u"timer-record-duration"_s), u"00:30:00"_s);

    // The start stays and the end moves: 11:30 plus 1:30 is 13:00.
    retype(editor, u"01:30:00"_s);
    EXPECT_EQ(text(editor, u"timer-record-end-time"_s), u"13:00:00"_s);
    // A start after the end pushes the end a minute past it.
    pickTime(editor, u"timer-record-start"_s, 14, 0);
    EXPECT_EQ(text(editor, u"timer-record-end-time"_s), u"14:01:00"_s);
    EXPECT_EQ(text(editor, u"timer-record-duration"_s), u"00:01:00"_s);
    // An end before the start gives no duration, and the duration is what "Kaydet" names.
    pickTime(editor, u"timer-record-end"_s, 13, 0);
    EXPECT_EQ(text(editor, u"timer-record-duration"_s), u"00:00:00"_s);
    TimerScreensHarness::click(editor, u"timer-record-save"_s);
    EXPECT_EQ(errorLine(editor), u"Süre SS:DD:SN biçiminde ve sıfırdan büyük olmalı."_s);
    // A half-typed duration changes nothing; a valid one clears the message.
    retype(editor, u"1:30"_s);
    // "1:30" has two parts and is no duration, so the end stays at the 13:00 picked before and the
    // message stays too.
    EXPECT_EQ(text(editor, u"timer-record-end-time"_s), u"13:00:00"_s);
    EXPECT_FALSE(errorLine(editor).isEmpty());
    retype(editor, u"00:45:00"_s);
    // Counted from the start picked earlier: 14:00 plus 45 minutes. This also puts the end after
    // the start again.
    EXPECT_EQ(text(editor, u"timer-record-end-time"_s), u"14:45:00"_s);
    EXPECT_TRUE(errorLine(editor).isEmpty());
    EXPECT_TRUE(testing::saveScreenshotWith(*harness.window, *editor, u"timer_record_editor"_s));
    TimerScreensHarness::click(editor, u"timer-record-save"_s);

    ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
    EXPECT_EQ(harness.message(), u"Süre kaydı eklendi."_s);
    const auto rows = harness.files.query(u"SELECT started_at, ended_at, duration_seconds FROM category_time_entries"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer(u"duration_seconds"_s), 2700);
    // The stored text is parsed and brought to local time, so the moment is compared and not its
    // spelling.
    EXPECT_EQ(Instant::parse(rows[0].text(u"started_at"_s)).toLocal(), Instant::local(2025, 1, 8, 14, 0));
}

// Saving a record unchanged replaces it with a new one of source `edited`; the record does not
// overlap with itself.
TEST(TimerRecordEditor, AnUnchangedEditReplacesTheRecord)
{
    TimerScreensHarness harness;
    harness.show();
    const TimerRecordTarget work = harness.category(u"İş"_s);
    const TimerHistoryEntry stored = harness.record(work, Instant::local(2025, 1, 7, 9, 0), 1200, u"taslak"_s);
    bool ended = false;
    showTimerRecordEditor(harness.page, *harness.container, {.existing = stored}, [&] { ended = true; });
    QDialog *editor = TimerScreensHarness::waitForDialog(u"timer-record-editor"_s);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u"Süre kaydını düzenle"_s);
    EXPECT_EQ(text(editor, u"timer-record-duration"_s), u"00:20:00"_s);
    TimerScreensHarness::click(editor, u"timer-record-save"_s);
    // No overlap question is answered here, so the save has to go through without one.
    ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
    EXPECT_EQ(harness.message(), u"Süre kaydı güncellendi."_s);
    const auto rows = harness.files.query(u"SELECT id, duration_seconds FROM category_time_entries"_s);
    ASSERT_EQ(rows.size(), 1u);
    // One row with a new id: the old record is gone from the table, not updated in place.
    EXPECT_NE(rows[0].integer(u"id"_s), stored.id());
    EXPECT_EQ(rows[0].integer(u"duration_seconds"_s), 1200);
    EXPECT_EQ(harness.files.value(u"SELECT source FROM category_time_entries"_s).toText(), u"edited"_s);
}

// A span over other records asks first, naming at most 50 of them; "Vazgeç" saves nothing and
// says nothing, "Yine de kaydet" saves.
TEST(TimerRecordEditor, OverlappingRecordsAskForConfirmation)
{
    TimerScreensHarness harness;
    harness.show();
    const TimerRecordTarget work = harness.category(u"İş"_s);
    // Each record lasts 20 seconds and starts 30 seconds after the one before. The last starts at
    // 11:30 + 54 × 30 s = 11:57:00, so all 55 lie inside the default span of 11:30 to 12:00.
    for (int index = 0; index < 55; ++index)
        harness.record(work, Instant::local(2025, 1, 8, 11, 30).addSeconds(index * 30), 20);
    // The refusal comes first because both rounds share one harness: the table still holds 55 rows
    // and no message has been shown yet. The second round then adds row 56.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        bool ended = false;
        showTimerRecordEditor(harness.page, *harness.container, {}, [&] { ended = true; });
        QDialog *editor = TimerScreensHarness::waitForDialog(u"timer-record-editor"_s);
        ASSERT_NE(editor, nullptr);
        TimerScreensHarness::click(editor, u"timer-record-save"_s);
        QDialog *question = TimerScreensHarness::waitForDialog(u"timer-record-overlap"_s);
        ASSERT_NE(question, nullptr);
        // All 55 records overlap, yet the text says 50, because the count stops at the limit.
        EXPECT_EQ(text(question, u"timer-record-overlap-text"_s),
                  u"Bu zaman aralığı 50 kayıtla çakışıyor. Yine de kaydedilsin mi?"_s);
        if (!yes) {
            EXPECT_TRUE(testing::saveScreenshotWith(*harness.window, *question, u"timer_record_overlap"_s));
        }
        TimerScreensHarness::click(question, yes ? u"timer-record-overlap-confirm"_s : u"timer-record-overlap-cancel"_s);
        // `ended` is set after a refusal too, so it says that the flow is over, not that something
        // was saved. The message and the row count tell the two apart.
        ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
        EXPECT_EQ(harness.message(), yes ? u"Süre kaydı eklendi."_s : QString());
        EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM category_time_entries"_s), yes ? 56 : 55);
    }
}

// The flow's own messages, each without opening the editor.
TEST(TimerRecordEditor, ReportsWhatKeepsTheEditorFromOpening)
{
    struct Case {
        const char *name;
        // Runs against the case's fresh harness, since a request may need rows, and their ids,
        // that exist only once the harness does.
        std::function<TimerRecordEditorRequest(TimerScreensHarness &)> prepare;
        const char *message;
    };
    const std::vector<Case> cases{
        {"no target", [](TimerScreensHarness &) { return TimerRecordEditorRequest{}; },
         "Süre bağlanabilecek bir görev, rutin, kategori veya platform yok."},
        {"target gone",
         [](TimerScreensHarness &harness) {
             const TimerRecordTarget work = harness.category(u"İş"_s);
             // A second, usable category keeps the target list from being empty, so the message
             // must come from the lost target and not from a lack of targets.
             harness.category(u"Ev"_s);
             const TimerHistoryEntry stored = harness.record(work, Instant::local(2025, 1, 7, 9, 0), 600);
             // The row stays and is only marked as deleted; the record still points to it.
             harness.files.execute(u"UPDATE categories SET is_deleted = 1 WHERE id = ?"_s, {work.id});
             return TimerRecordEditorRequest{.existing = stored};
         },
         "Bu kaydın bağlı öğesi artık kullanılabilir değil. Kayıt başka bir öğeye taşınmadı."},
        {"unknown platform",
         [](TimerScreensHarness &harness) {
             // The category is a usable target, yet the flow does not fall back to it when the
             // preferred platform, id 77, is not found.
             harness.category(u"İş"_s);
             return TimerRecordEditorRequest{.preferredType = TimerRecordType::creatorPlatform, .preferredId = 77};
         },
         "Bu platform artık kullanılabilir bir kronometre hedefi değil."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimerScreensHarness harness;
        harness.show();
        bool ended = false;
        showTimerRecordEditor(harness.page, *harness.container, c.prepare(harness), [&] { ended = true; });
        ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
        EXPECT_EQ(harness.message(), QString::fromUtf8(c.message));
        // The flow has ended by now, so an absent editor is not merely a late one.
        EXPECT_EQ(TimerScreensHarness::dialog(u"timer-record-editor"_s), nullptr);
    }
}

// A target list that cannot be read says so, without the error type in front.
TEST(TimerRecordEditor, AFailedTargetLoadShowsItsMessage)
{
    TimerScreensHarness harness;
    harness.show();
    // One unreadable source is enough to fail the whole target load; the flow reports it and still
    // calls back.
    harness.files.execute(u"DROP TABLE creator_platforms"_s);
    bool ended = false;
    showTimerRecordEditor(harness.page, *harness.container, {}, [&] { ended = true; });
    ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
    EXPECT_TRUE(harness.message().startsWith(u"Süre kaydı hedefleri yüklenemedi: "_s)) << harness.message().toStdString();
    EXPECT_FALSE(harness.message().contains(u"Bad state"_s));
    // Something must follow the prefix, so an error without any text of its own would fail here.
    EXPECT_GT(harness.message().size(), int(u"Süre kaydı hedefleri yüklenemedi: "_s.size()));
}

// The content is 600 wide from a window of 700 on; below, the whole window within the
// dialog's margins (once the dialog was 600 wide and its content 552).
TEST(TimerRecordEditor, TheContentWidthFollowsTheWindow)
{
    // Below 700 the margins take 48: 500 gives 452 and 699 gives 651. At 700 the width drops to
    // 600 rather than 652, and a wider window adds nothing.
    for (const auto &[window, content] : std::vector<std::pair<int, int>>{{500, 452}, {699, 651}, {700, 600}, {1200, 600}}) {
        SCOPED_TRACE(window);
        TimerScreensHarness harness;
        harness.show(nullptr, QSize(window, 800));
        const TimerRecordTarget work = harness.category(u"İş"_s);
        showTimerRecordEditor(harness.page, *harness.container, {});
        QDialog *editor = TimerScreensHarness::waitForDialog(u"timer-record-editor"_s);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(TimerScreensHarness::in(editor, u"timer-record-editor-content"_s)->width(), content);
        EXPECT_LE(editor->width(), window);
        // Closes the editor before the harness that holds its page goes out of scope.
        editor->reject();
        testing::settle();
    }
}

} // namespace
} // namespace orvel::timer_screens_fixture
