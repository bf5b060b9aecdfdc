/*
 * Opens the recurrence editor over a page, fills it as a user would and checks the schedule and
 * template it hands back. EditorWindow does the driving: open() shows a new editor and clears the
 * old answers, the helpers type, click and pick by object name, and closing the dialog adds one
 * entry to answers, empty when nothing was saved. The tests cover validation order, the error
 * line, headings, each frequency, editing a stored series and the assignment menu. The last test
 * drives the smaller dialog that asks how much of a series a change applies to.
 */
#include "features/tasks/recurrence/task_recurrence_editor.h"
#include "features/tasks/recurrence/task_recurrence_editor_assignment.h"
#include "features/shared/shared_components_fixture.h"
#include "features/tasks/dialogs/task_dialog_test_printing.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_recurrence_editor_test {

// Wednesday, ISO weekday 3.
const Instant kStartDay = Instant::utc(2026, 3, 4);

Category category(qint64 id, const QString &name, std::optional<qint64> parent = std::nullopt, bool deleted = false)
{
    return Category(CategoryFields{.id = id, .name = name, .parentId = parent, .isDeleted = deleted});
}

CreatorPlatform platform(qint64 id, const QString &name)
{
    return CreatorPlatform(CreatorPlatformFields{.id = id, .name = name});
}

TaskRecurrenceEditorInputs newSeries()
{
    // The second category is a child of the first, so the menu has a tree to show.
    return {.categories = {category(1, u"İş"_s), category(2, u"Rapor"_s, 1)}, .defaultStartDay = kStartDay};
}

// Builds a template from the fields a test cares about. A title is filled in when none is given,
// because a template accepts only 1 to 500 characters.
TaskRecurrenceTemplate storedTemplate(TaskRecurrenceTemplateFields changes)
{
    TaskRecurrenceTemplateFields fields = std::move(changes);
    if (fields.title.isEmpty())
        fields.title = u"Haftalık rapor"_s;
    return TaskRecurrenceTemplate(std::move(fields));
}

// The tasks page the editor opens from, and the editor once it is open.
struct EditorWindow {
    EditorWindow() : page(OrvelTheme::light(), 900)
    {
        page.add(new QLabel(u"Görevler"_s));
        page.show(800);
    }

    // Shows a new editor for these inputs and makes it the current dialog. Calling it again on the
    // same window is how the table tests move from case to case.
    void open(const TaskRecurrenceEditorInputs &inputs)
    {
        // The dialog of an earlier case goes first, so that only the new one is found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // result() and the size checks read the answers of the current editor only, so those of
        // the previous one must be gone.
        answers.clear();
        // The call returns while the editor is still open, and the answer arrives later through
        // the callback. The callback captures this, so the object has to stay alive and in place
        // as long as an editor is open.
        showTaskRecurrenceEditor(&page.page, inputs, [this](std::optional<TaskRecurrenceEditorResult> result) {
            answers.push_back(std::move(result));
        });
        dialog = page.page.findChild<QDialog *>(u"task-recurrence-editor"_s);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    template <class W>
    W *get(const QString &name) const
    {
        // The dialog can be null here: QPointer is cleared when the dialog is deleted, and a
        // failed ASSERT in open() leaves only open(), not the test that called it.
        W *found = dialog ? dialog->findChild<W *>(name) : nullptr;
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    // Replaces a field's content with real key events, so the editor reacts as it does to a user.
    // QTest::keyClicks sends Latin-1 characters, which is why the typed text has to stay clear of
    // letters such as "ş".
    void type(const QString &field, const QString &text) const
    {
        auto *edit = get<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    void click(const QString &name) const { QTest::mouseClick(get<QAbstractButton>(name), Qt::LeftButton); }

    // Picks the item of that text from the drop-down's list, as a user does.
    void choose(const QString &comboName, const QString &text) const
    {
        auto *combo = get<QComboBox>(comboName);
        // findText gives -1 for a text that is not in the list, which the next check turns into a
        // failure instead of a click on nothing.
        const int row = combo->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        // The list opens in a window of its own; a click sent before it is shown would not reach
        // the item.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex index = view->model()->index(row, 0);
        // A row outside the visible part of the list has no useful place to click, so it is
        // scrolled into view before its rectangle is read. visualRect is in the viewport's
        // coordinates, which is why the click goes to the viewport.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        EXPECT_FALSE(view->isVisible());
    }

    // Opens a day picker with the button and answers it with `day` (none cancels it).
    void pickDay(const QString &button, std::optional<QDate> day, QString *helpText = nullptr) const
    {
        click(button);
        auto *calendar = dialog->findChild<QCalendarWidget *>(u"orvel-date-picker-calendar"_s);
        // The picker is recognised by its calendar, looked up below the editor; the calendar's
        // window is then the picker dialog itself.
        ASSERT_TRUE(calendar);
        auto *picker = qobject_cast<QDialog *>(calendar->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
        // The help text is read before the picker is answered, because it is deleted afterwards.
        if (helpText)
            *helpText = picker->findChild<QLabel *>(u"orvel-date-picker-help"_s)->text();
        if (day) {
            // The date is set on the calendar directly instead of by clicking a cell, so no month
            // has to be turned first.
            calendar->setSelectedDate(*day);
            QTest::mouseClick(picker->findChild<QPushButton *>(u"orvel-date-picker-confirm"_s), Qt::LeftButton);
        } else {
            QTest::mouseClick(picker->findChild<QPushButton *>(u"orvel-date-picker-cancel"_s), Qt::LeftButton);
        }
        // A closed picker is only scheduled for deletion. Deleting it now keeps the next pickDay
        // from finding the old calendar under the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog->findChild<QCalendarWidget *>(u"orvel-date-picker-calendar"_s));
    }

    // Weekdays are numbered as in ISO, from 1 for Monday to 7 for Sunday.
    bool chipSelected(int weekday) const
    {
        return get<QPushButton>(u"recurrence-weekday-"_s + QString::number(weekday))->isChecked();
    }
    // Goes through the week from Monday, so the result is in ascending order whatever the order of
    // the clicks.
    std::vector<int> selectedChips() const
    {
        std::vector<int> days;
        for (int day = 1; day <= 7; ++day)
            if (chipSelected(day))
                days.push_back(day);
        return days;
    }
    bool weekdaysShown() const { return get<QWidget>(u"recurrence-weekdays"_s)->isVisible(); }
    // Gives an empty string when the error line is hidden. The same holds once the dialog is
    // closed, since its children are then not visible either.
    QString error() const
    {
        auto *line = get<QLabel>(u"recurrence-error"_s);
        return line->isVisible() ? line->text() : QString();
    }
    // Needs an answer that holds a result: at(0) throws when there is none, and an empty optional
    // must not be read. Tests assert both before calling it.
    const TaskRecurrenceEditorResult &result() const { return *answers.at(0); }

    testing::ComponentPage page;
    // Becomes null by itself when the dialog is deleted, so it can be tested after a close.
    QPointer<QDialog> dialog;
    // One entry for each time the current editor closed; an empty entry means it was cancelled or
    // dismissed.
    std::vector<std::optional<TaskRecurrenceEditorResult>> answers;
};

// One way of filling the form and what saving it must lead to. A case without an error has to give
// a check, because the default is an empty function that throws when called.
struct ValidationCase {
    const char *name;
    TaskRecurrenceEditorInputs inputs;
    std::function<void(EditorWindow &)> fill;
    const char *error; // none: the form closes with a result
    std::function<void(const TaskRecurrenceEditorResult &)> check = {};
};

TEST(TaskRecurrenceEditor, ChecksItsFieldsInOrderAndClosesOnlyWhenAllHold)
{
    // The template refers to category 42, which is not among the offered ones.
    const TaskRecurrenceEditorInputs missingCategory{
        .categories = {category(1, u"İş"_s)},
        .defaultStartDay = kStartDay,
        .initialTemplate = storedTemplate({.categoryId = 42}),
    };
    const ValidationCase cases[] = {
        {"blanks as title come first", newSeries(),
         [](EditorWindow &e) {
             // All three fields are wrong here, and only the title's message may appear, because
             // it is checked first.
             e.type(u"recurrence-title-field"_s, u"   "_s);
             e.type(u"recurrence-interval-field"_s, u"0"_s);
             e.type(u"recurrence-due-offset-field"_s, u"-1"_s);
         },
         "Görev adı yazın."},
        {"interval 0", newSeries(),
         [](EditorWindow &e) {
             // Zero is just below the smallest accepted interval. An empty field and a word, tried
             // in the next cases, give the same message, as they hold no number.
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             e.type(u"recurrence-interval-field"_s, u"0"_s);
         },
         "Aralık en az 1 olmalı."},
        {"empty interval", newSeries(),
         [](EditorWindow &e) {
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             e.type(u"recurrence-interval-field"_s, u""_s);
         },
         "Aralık en az 1 olmalı."},
        {"interval in words", newSeries(),
         [](EditorWindow &e) {
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             e.type(u"recurrence-interval-field"_s, u"iki"_s);
         },
         "Aralık en az 1 olmalı."},
        {"negative due offset", newSeries(),
         [](EditorWindow &e) {
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             e.type(u"recurrence-due-offset-field"_s, u"-1"_s);
         },
         "Son tarih farkı 0 veya daha büyük olmalı."},
        {"due offset in words", newSeries(),
         [](EditorWindow &e) {
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             e.type(u"recurrence-due-offset-field"_s, u"iki"_s);
         },
         "Son tarih farkı 0 veya daha büyük olmalı."},
        {"weekly rule whose only chip is deselected", newSeries(),
         [](EditorWindow &e) {
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             e.choose(u"recurrence-frequency"_s, u"Haftalık"_s);
             // The start day is a Wednesday, so a weekly rule begins with chip 3 selected.
             // Clicking it again leaves no day at all.
             e.click(u"recurrence-weekday-3"_s);
             EXPECT_EQ(e.selectedChips(), std::vector<int>{});
         },
         "Haftalık tekrar için tek gün seçin."},
        {"three selected weekdays carried into a weekly rule", newSeries(),
         [](EditorWindow &e) {
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             e.choose(u"recurrence-frequency"_s, u"Seçili hafta günleri"_s);
             // Chip 3 is already selected from the start day, so two more clicks make it 1, 3 and
             // 5.
             e.click(u"recurrence-weekday-1"_s);
             e.click(u"recurrence-weekday-5"_s);
             // Changing the frequency keeps all three chips although a weekly rule takes one day,
             // so it is the save that has to refuse them.
             e.choose(u"recurrence-frequency"_s, u"Haftalık"_s);
             EXPECT_EQ(e.selectedChips(), (std::vector<int>{1, 3, 5}));
         },
         "Haftalık tekrar için tek gün seçin."},
        {"selected weekdays without a day", newSeries(),
         [](EditorWindow &e) {
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             e.choose(u"recurrence-frequency"_s, u"Seçili hafta günleri"_s);
             // Removes the one day that came from the start day.
             e.click(u"recurrence-weekday-3"_s);
         },
         "En az bir hafta günü seçin."},
        {"a title the template refuses keeps the template's own message", newSeries(),
         [](EditorWindow &e) { e.get<QLineEdit>(u"recurrence-title-field"_s)->setText(QString(501, u'a')); },
         "must be 1..500 characters"},
        {"due offset 0 is taken", newSeries(),
         [](EditorWindow &e) {
             // The blanks around the title and around the number are dropped: the template gets
             // "Yuruyus" and an offset of 0, which differs from having no offset.
             e.type(u"recurrence-title-field"_s, u"  Yuruyus  "_s);
             e.type(u"recurrence-due-offset-field"_s, u" 0 "_s);
         },
         nullptr,
         [](const TaskRecurrenceEditorResult &r) {
             EXPECT_EQ(r.taskTemplate.title(), u"Yuruyus"_s);
             EXPECT_EQ(r.taskTemplate.dueOffsetDays(), 0);
         }},
        {"no due offset", newSeries(), [](EditorWindow &e) { e.type(u"recurrence-title-field"_s, u"Yuruyus"_s); },
         nullptr, [](const TaskRecurrenceEditorResult &r) { EXPECT_EQ(r.taskTemplate.dueOffsetDays(), std::nullopt); }},
        {"moving the start day past the end day drops the end day", newSeries(),
         [](EditorWindow &e) {
             e.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
             // 10 March is after the start day of 4 March and is accepted.
             e.pickDay(u"recurrence-end-button"_s, QDate(2026, 3, 10));
             // The start is now ten days after the chosen end. The end day is cleared without a
             // message, and the form can still be saved.
             e.pickDay(u"recurrence-start-button"_s, QDate(2026, 3, 20));
             EXPECT_EQ(e.get<QPushButton>(u"recurrence-end-button"_s)->text(), u"Bitiş yok"_s);
         },
         nullptr,
         [](const TaskRecurrenceEditorResult &r) {
             EXPECT_EQ(r.schedule.startDate(), Instant::utc(2026, 3, 20));
             EXPECT_EQ(r.schedule.endDate(), std::nullopt);
         }},
        {"a category no longer offered is kept when left alone", missingCategory, [](EditorWindow &) {}, nullptr,
         [](const TaskRecurrenceEditorResult &r) {
             // The id is handed back unchanged although no offered category has it; opening and
             // saving a series must not lose its assignment.
             EXPECT_EQ(r.taskTemplate.categoryId(), 42);
             EXPECT_EQ(r.taskTemplate.platformId(), std::nullopt);
         }},
    };
    EditorWindow window;
    for (const ValidationCase &c : cases) {
        SCOPED_TRACE(c.name);
        window.open(c.inputs);
        c.fill(window);
        window.click(u"recurrence-save-button"_s);
        if (c.error) {
            EXPECT_EQ(window.error(), QString::fromUtf8(c.error));
            // A refused save must neither close the form nor report an answer, so that the user
            // can correct the field.
            EXPECT_TRUE(window.dialog && window.dialog->isVisible()) << "a refused form stays open";
            EXPECT_TRUE(window.answers.empty());
            // Closing a refused form reports exactly one answer, an empty one. It also removes the
            // dialog before the next case opens its own.
            window.dialog->reject();
            ASSERT_EQ(window.answers.size(), 1u);
            EXPECT_FALSE(window.answers[0]) << "Vazgeç or a dismissal gives nothing";
        } else {
            EXPECT_FALSE(window.dialog && window.dialog->isVisible());
            ASSERT_EQ(window.answers.size(), 1u);
            // Stops before the check below reads the optional.
            ASSERT_TRUE(window.answers[0]);
            c.check(*window.answers[0]);
        }
    }
}

TEST(TaskRecurrenceEditor, ErrorLineStaysUntilTheNextSubmitFrequencyChangeOrToggle)
{
    EditorWindow window;
    window.open(newSeries());
    window.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
    // Builds the same state as in the validation table: days 1, 3 and 5 carried over into a weekly
    // rule, which the save refuses.
    window.choose(u"recurrence-frequency"_s, u"Seçili hafta günleri"_s);
    window.click(u"recurrence-weekday-1"_s);
    window.click(u"recurrence-weekday-5"_s);
    window.choose(u"recurrence-frequency"_s, u"Haftalık"_s);
    window.click(u"recurrence-save-button"_s);
    ASSERT_EQ(window.error(), u"Haftalık tekrar için tek gün seçin."_s);
    window.type(u"recurrence-interval-field"_s, u"2"_s);
    EXPECT_EQ(window.error(), u"Haftalık tekrar için tek gün seçin."_s) << "typing keeps it";
    // The colour comes from the light theme because EditorWindow gives its page that theme.
    EXPECT_EQ(window.get<QLabel>(u"recurrence-error"_s)->palette().color(QPalette::WindowText),
              OrvelTheme::light().error());
    EXPECT_TRUE(testing::saveScreenshot(*window.dialog, u"task-recurrence-editor-weekly-error"_s));

    // A click in a weekly rule replaces the whole selection, so the three days become just day 2.
    window.click(u"recurrence-weekday-2"_s);
    EXPECT_EQ(window.error(), QString()) << "a toggle removes it";
    EXPECT_EQ(window.selectedChips(), std::vector<int>{2}) << "a weekly rule keeps one day";

    // Day 2 makes the weekly rule valid, and the interval is the only thing left to refuse.
    window.type(u"recurrence-interval-field"_s, u"0"_s);
    window.click(u"recurrence-save-button"_s);
    ASSERT_EQ(window.error(), u"Aralık en az 1 olmalı."_s);
    window.choose(u"recurrence-frequency"_s, u"Aylık"_s);
    EXPECT_EQ(window.error(), QString()) << "a frequency change removes it";
    window.dialog->reject();
}

TEST(TaskRecurrenceEditor, HeadingFocusAndSaveTextFollowTheFlow)
{
    // Every second week on Wednesday, without an end. Only the third case passes a schedule, and
    // that is what makes the form an edit of a series.
    const RecurrenceSchedule weekly(kStartDay, RecurrenceFrequency::weekly, 2, std::nullopt, {3});
    const struct {
        const char *name;
        TaskRecurrenceEditorInputs inputs;
        const char *heading;
        const char *save;
        bool titleFocused;
    } cases[] = {
        {"new series", newSeries(), "Tekrarlı görev", "Kaydet", true},
        {"converting a task",
         {.defaultStartDay = kStartDay, .initialTemplate = storedTemplate({}), .convertingExistingTask = true},
         "Tekrarlı göreve dönüştür", "Dönüştür", false},
        {"editing a series",
         {.defaultStartDay = kStartDay, .initialSchedule = weekly, .initialTemplate = storedTemplate({})},
         "Tekrarı düzenle", "Kaydet", false},
    };
    EditorWindow window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.open(c.inputs);
        EXPECT_EQ(window.get<QLabel>(u"recurrence-heading"_s)->text(), QString::fromUtf8(c.heading));
        EXPECT_EQ(window.get<QPushButton>(u"recurrence-save-button"_s)->text(), QString::fromUtf8(c.save));
        EXPECT_EQ(window.get<QPushButton>(u"recurrence-cancel-button"_s)->text(), u"Vazgeç"_s);
        // focusWidget() gives the child that has the focus within the dialog, also when the window
        // system has not made the dialog active. Only a new series starts in the title, as the
        // other flows arrive with one.
        EXPECT_EQ(window.dialog->focusWidget() == window.get<QLineEdit>(u"recurrence-title-field"_s), c.titleFocused);
        window.click(u"recurrence-cancel-button"_s);
        ASSERT_EQ(window.answers.size(), 1u);
        EXPECT_FALSE(window.answers[0]);
    }
}

TEST(TaskRecurrenceEditor, BuildsTheRuleOfEachFrequencyWithTheTemplateDefaults)
{
    // The tapped chips are clicked on top of Wednesday, which is selected already. A weekly rule
    // replaces it, so 6 gives {6}; selected weekdays add to it, so 7 and 1 give {1, 3, 7}, sorted.
    // Daily and monthly rules must come out without weekdays.
    const struct {
        const char *frequencyText;
        RecurrenceFrequency frequency;
        const char *intervalLabel;
        std::vector<int> tappedChips;
        std::vector<int> weekdays;
    } cases[] = {
        {"Günlük", RecurrenceFrequency::daily, "Kaç günde bir", {}, {}},
        {"Haftalık", RecurrenceFrequency::weekly, "Kaç haftada bir", {6}, {6}},
        {"Aylık", RecurrenceFrequency::monthly, "Kaç ayda bir", {}, {}},
        {"Seçili hafta günleri", RecurrenceFrequency::selectedWeekdays, "Kaç haftada bir", {7, 1}, {1, 3, 7}},
    };
    EditorWindow window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frequencyText);
        // The start is given as 23:30 local time on 4 March. West of Greenwich that is already 5
        // March in UTC, so the check on the saved start day fails if the day is taken from the UTC
        // time instead of the local one.
        window.open({.categories = {category(1, u"İş"_s)},
                     .platforms = {platform(9, u"Podcast"_s)},
                     .defaultStartDay = Instant::local(2026, 3, 4, 23, 30)});
        window.type(u"recurrence-title-field"_s, u"Yuruyus"_s);
        // Through another frequency and back: a rule of weekdays starts on the start day's weekday.
        window.choose(u"recurrence-frequency"_s, u"Haftalık"_s);
        EXPECT_EQ(window.selectedChips(), std::vector<int>{3});
        // A daily rule has no use for the chips, so the row is hidden, and the Wednesday selected
        // a moment ago must not reach the saved rule.
        window.choose(u"recurrence-frequency"_s, u"Günlük"_s);
        EXPECT_FALSE(window.weekdaysShown());
        window.choose(u"recurrence-frequency"_s, QString::fromUtf8(c.frequencyText));
        EXPECT_EQ(window.get<QLabel>(u"recurrence-interval-label"_s)->text(), QString::fromUtf8(c.intervalLabel));
        for (int day : c.tappedChips)
            window.click(u"recurrence-weekday-"_s + QString::number(day));
        window.type(u"recurrence-interval-field"_s, u"3"_s);
        // Platform and category share one menu, so picking a platform must leave the category
        // empty.
        window.choose(u"recurrence-assignment"_s, u"Platform · Podcast"_s);
        window.pickDay(u"recurrence-end-button"_s, QDate(2026, 6, 30));
        EXPECT_EQ(window.get<QPushButton>(u"recurrence-start-button"_s)->text(), u"Başlangıç: 04.03.2026"_s);
        EXPECT_EQ(window.get<QPushButton>(u"recurrence-end-button"_s)->text(), u"Bitiş: 30.06.2026"_s);
        window.click(u"recurrence-save-button"_s);
        ASSERT_EQ(window.answers.size(), 1u);
        ASSERT_TRUE(window.answers[0]) << window.error().toStdString();
        const RecurrenceSchedule &schedule = window.result().schedule;
        EXPECT_EQ(schedule.frequency(), c.frequency);
        EXPECT_EQ(schedule.interval(), 3);
        EXPECT_EQ(schedule.weekdays(), c.weekdays);
        EXPECT_EQ(schedule.startDate(), Instant::utc(2026, 3, 4)) << "the local day, as a UTC midnight";
        EXPECT_EQ(schedule.endDate(), Instant::utc(2026, 6, 30));
        const TaskRecurrenceTemplate &made = window.result().taskTemplate;
        EXPECT_EQ(made.title(), u"Yuruyus"_s);
        EXPECT_EQ(made.description(), QString());
        EXPECT_EQ(made.platformId(), 9);
        EXPECT_EQ(made.categoryId(), std::nullopt);
        // From here on these are values the test never enters: what a new series gets when no
        // template was handed in.
        EXPECT_EQ(made.status(), TaskStatus::planned);
        EXPECT_EQ(made.priority(), 1);
        EXPECT_TRUE(made.isMeaningful());
        EXPECT_EQ(made.sortOrder(), 0.0);
        EXPECT_EQ(made.estimatedMinutes(), std::nullopt);
    }
}

TEST(TaskRecurrenceEditor, EditingStartsFromTheSeriesAndCarriesWhatTheFormDoesNotShow)
{
    // A Monday and Thursday rule for every second week, starting on Monday, 5 January 2026.
    const RecurrenceSchedule stored(Instant::utc(2026, 1, 5), RecurrenceFrequency::selectedWeekdays, 2,
                                    Instant::utc(2026, 12, 31), {1, 4});
    // Status, priority, estimate, meaningful flag and sort order all differ from the defaults
    // checked in the previous test, so a value that is dropped and filled in again would be
    // noticed.
    const TaskRecurrenceTemplate carried = storedTemplate({.description = u"Pazartesi ve perşembe"_s,
                                                           .status = TaskStatus::active,
                                                           .priority = 4,
                                                           .estimatedMinutes = 45,
                                                           .dueOffsetDays = 2,
                                                           .isMeaningful = false,
                                                           .sortOrder = 7.5,
                                                           .categoryId = 2});
    EditorWindow window;
    window.open({.categories = {category(1, u"İş"_s), category(2, u"Rapor"_s, 1)},
                 .defaultStartDay = kStartDay,
                 .initialSchedule = stored,
                 .initialTemplate = carried});
    EXPECT_EQ(window.get<QLineEdit>(u"recurrence-title-field"_s)->text(), u"Haftalık rapor"_s);
    EXPECT_EQ(window.get<QLineEdit>(u"recurrence-interval-field"_s)->text(), u"2"_s);
    EXPECT_EQ(window.get<QLineEdit>(u"recurrence-due-offset-field"_s)->text(), u"2"_s);
    EXPECT_EQ(window.get<QComboBox>(u"recurrence-frequency"_s)->currentText(), u"Seçili hafta günleri"_s);
    EXPECT_EQ(window.get<QComboBox>(u"recurrence-assignment"_s)->currentText(), u"Kategori · Rapor"_s);
    EXPECT_EQ(window.selectedChips(), (std::vector<int>{1, 4}));
    // The dates shown are those of the stored series and not defaultStartDay, which is 4 March.
    EXPECT_EQ(window.get<QPushButton>(u"recurrence-start-button"_s)->text(), u"Başlangıç: 05.01.2026"_s);
    EXPECT_EQ(window.get<QPushButton>(u"recurrence-end-button"_s)->text(), u"Bitiş: 31.12.2026"_s);

    QString help;
    // The picker is cancelled here and opened only to read its heading.
    window.pickDay(u"recurrence-start-button"_s, std::nullopt, &help);
    EXPECT_EQ(help, u"Başlangıç gününü seçin"_s);
    // 2 February is still before the end on 31 December, so the end day stays. It is dropped only
    // when the start moves past it.
    window.pickDay(u"recurrence-start-button"_s, QDate(2026, 2, 2));
    EXPECT_EQ(window.get<QPushButton>(u"recurrence-end-button"_s)->text(), u"Bitiş: 31.12.2026"_s)
        << "an earlier start keeps the end day";
    EXPECT_EQ(window.selectedChips(), (std::vector<int>{1, 4})) << "the weekdays do not follow the start day";
    window.pickDay(u"recurrence-end-button"_s, std::nullopt, &help);
    EXPECT_EQ(help, u"Bitiş gününü seçin"_s);
    window.click(u"recurrence-end-clear-button"_s);
    EXPECT_EQ(window.get<QPushButton>(u"recurrence-end-button"_s)->text(), u"Bitiş yok"_s);
    // With no end day left there is nothing to clear, so the button hides itself.
    EXPECT_FALSE(window.get<QToolButton>(u"recurrence-end-clear-button"_s)->isVisible());

    window.click(u"recurrence-save-button"_s);
    ASSERT_EQ(window.answers.size(), 1u);
    ASSERT_TRUE(window.answers[0]);
    const TaskRecurrenceTemplate &made = window.result().taskTemplate;
    // None of the values from here to the sort order was touched in the form, so they must equal
    // the template that was passed in.
    EXPECT_EQ(made.description(), u"Pazartesi ve perşembe"_s);
    EXPECT_EQ(made.status(), TaskStatus::active);
    EXPECT_EQ(made.priority(), 4);
    EXPECT_EQ(made.estimatedMinutes(), 45);
    EXPECT_EQ(made.dueOffsetDays(), 2);
    EXPECT_FALSE(made.isMeaningful());
    EXPECT_EQ(made.sortOrder(), 7.5);
    EXPECT_EQ(made.categoryId(), 2);
    // The schedule mixes what was changed, the start and the removed end, with what was left
    // alone, the weekdays.
    EXPECT_EQ(window.result().schedule.startDate(), Instant::utc(2026, 2, 2));
    EXPECT_EQ(window.result().schedule.endDate(), std::nullopt);
    EXPECT_EQ(window.result().schedule.weekdays(), (std::vector<int>{1, 4}));
}

// "text@indent" per item, "[text]" for a header that cannot be picked, "#key" after a keyed one,
// "*" after the current one.
std::vector<QString> assignmentOutline(const QComboBox &combo)
{
    std::vector<QString> lines;
    for (int row = 0; row < combo.count(); ++row) {
        const QModelIndex index = combo.model()->index(row, 0);
        // Headers are told apart by being disabled, which is also what keeps the user from picking
        // them.
        const bool header = !(combo.model()->flags(index) & Qt::ItemIsEnabled);
        QString line = header ? u"[%1]"_s.arg(combo.itemText(row))
                              : u"%1@%2"_s.arg(combo.itemText(row))
                                    .arg(index.data(detail::kRecurrenceAssignmentIndentRole).toInt());
        const QString key = index.data(detail::kRecurrenceAssignmentKeyRole).toString();
        if (!key.isEmpty())
            line += u"#"_s + key;
        if (row == combo.currentIndex())
            line += u"*"_s;
        lines.push_back(line);
    }
    return lines;
}

TEST(TaskRecurrenceEditor, AssignmentMenuListsTheTreeDepthFirstAndKeepsAMissingAssignment)
{
    // The list is out of order on purpose. Children follow their parent at 38 instead of 16, and a
    // category whose parent is unknown or deleted moves to the top level. The cycle of 6 and 7 is
    // entered at A, which comes first in the list, and B follows as its child; each is listed
    // once, so the walk ends. The deleted category itself does not appear.
    const std::vector<Category> categories = {
        category(1, u"İş"_s),
        category(5, u"Yetim"_s, 99),       // parent not in the list: top level
        category(6, u"A"_s, 7),            // a cycle of parents: after the tree, A first
        category(2, u"Rapor"_s, 1),
        category(7, u"B"_s, 6),
        category(8, u"Eski"_s, std::nullopt, true),
        category(9, u"Alt"_s, 8),          // parent deleted: top level
        category(1, u"İkinci kopya"_s),    // the first of one id wins
    };
    // A header appears only when its group has something below it. An assignment that is no longer
    // offered gets an entry of its own at the top of its group and is the current one. A platform
    // without an id is left out, since nothing could refer to it.
    const struct {
        const char *name;
        TaskRecurrenceEditorInputs inputs;
        std::vector<QString> outline;
    } cases[] = {
        {"tree, orphans, cycle and platforms",
         {.categories = categories,
          .platforms = {platform(9, u"Podcast"_s), CreatorPlatform({.name = u"Kimliksiz"_s})}},
         {u"Atama yok@0*"_s, u"[Kategoriler]"_s, u"Kategori · İş@16#recurrence-assignment-category-1"_s,
          u"Kategori · Rapor@38#recurrence-assignment-category-2"_s,
          u"Kategori · Yetim@16#recurrence-assignment-category-5"_s,
          u"Kategori · Alt@16#recurrence-assignment-category-9"_s,
          u"Kategori · A@16#recurrence-assignment-category-6"_s,
          u"Kategori · B@38#recurrence-assignment-category-7"_s, u"[Platformlar]"_s,
          u"Platform · Podcast@16#recurrence-assignment-platform-9"_s}},
        {"a category no longer offered, the creator workspace off",
         {.categories = {category(1, u"İş"_s), category(42, u"Silinen"_s, std::nullopt, true)},
          .initialTemplate = storedTemplate({.categoryId = 42})},
         {u"Atama yok@0"_s, u"[Kategoriler]"_s,
          u"Mevcut atama (artık listede değil)@16#recurrence-assignment-category-missing*"_s,
          u"Kategori · İş@16#recurrence-assignment-category-1"_s}},
        {"a platform no longer offered, no categories",
         {.initialTemplate = storedTemplate({.platformId = 3})},
         {u"Atama yok@0"_s, u"[Platformlar]"_s,
          u"Mevcut atama (artık listede değil)@16#recurrence-assignment-platform-missing*"_s}},
    };
    EditorWindow window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.open(c.inputs);
        EXPECT_EQ(assignmentOutline(*window.get<QComboBox>(u"recurrence-assignment"_s)), c.outline);
        // Dismisses the editor so that the next case starts without an open dialog.
        window.dialog->reject();
    }

    SCOPED_TRACE("picking another item retires the missing one");
    // The current item is now the entry for the missing category 42.
    window.open({.categories = {category(1, u"İş"_s)}, .initialTemplate = storedTemplate({.categoryId = 42})});
    window.choose(u"recurrence-assignment"_s, u"Kategori · İş"_s);
    // The entry of the missing category is gone after another pick, so the user cannot return to
    // it in this form.
    EXPECT_EQ(assignmentOutline(*window.get<QComboBox>(u"recurrence-assignment"_s)),
              (std::vector<QString>{u"Atama yok@0"_s, u"[Kategoriler]"_s,
                                    u"Kategori · İş@16#recurrence-assignment-category-1*"_s}));
    // "Atama yok" must clear the category for real: the saved template has none, neither 42 nor
    // the category picked in between.
    window.choose(u"recurrence-assignment"_s, u"Atama yok"_s);
    window.click(u"recurrence-save-button"_s);
    ASSERT_EQ(window.answers.size(), 1u);
    ASSERT_TRUE(window.answers[0]);
    EXPECT_EQ(window.result().taskTemplate.categoryId(), std::nullopt);
}

TEST(RecurrenceScopeChooser, AnswersWithTheChosenScopeOrNothing)
{
    // Cancel and Escape must give the same empty answer, while the other three buttons give one
    // scope each.
    const struct {
        const char *button; // none: dismissed with Escape
        std::optional<RecurrenceEditScope> scope;
    } cases[] = {
        {"recurrence-scope-single", RecurrenceEditScope::single},
        {"recurrence-scope-future", RecurrenceEditScope::future},
        {"recurrence-scope-all", RecurrenceEditScope::all},
        {"recurrence-scope-cancel", std::nullopt},
        {nullptr, std::nullopt},
    };
    EditorWindow window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button ? c.button : "Escape");
        std::vector<std::optional<RecurrenceEditScope>> answers;
        // The word passed in becomes the start of the dialog's title, as the check for "Düzenleme
        // kapsamı" below shows. The callback refers to the local list, so the chooser has to
        // answer within this round of the loop.
        showRecurrenceScopeChooser(&window.page.page, u"Düzenleme"_s,
                                   [&](std::optional<RecurrenceEditScope> scope) { answers.push_back(scope); });
        const QPointer<QDialog> chooser = window.page.page.findChild<QDialog *>(u"recurrence-scope-chooser"_s);
        ASSERT_TRUE(chooser);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
        EXPECT_EQ(chooser->findChild<QLabel *>(u"recurrence-scope-title"_s)->text(), u"Düzenleme kapsamı"_s);
        std::vector<QString> buttons;
        // The names are in the same order as the expected texts below.
        for (const char *name : {"recurrence-scope-cancel", "recurrence-scope-single", "recurrence-scope-future",
                                 "recurrence-scope-all"})
            buttons.push_back(chooser->findChild<QPushButton *>(QString::fromLatin1(name))->text());
        EXPECT_EQ(buttons, (std::vector<QString>{u"Vazgeç"_s, u"Yalnız bu"_s, u"Bu ve sonrası"_s, u"Tüm seri"_s}));
        // One picture is enough, and it has to be taken before the click closes the chooser.
        if (c.scope == RecurrenceEditScope::all) {
            EXPECT_TRUE(testing::saveScreenshot(*chooser, u"recurrence-scope-chooser"_s));
        }
        if (c.button)
            QTest::mouseClick(chooser->findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
        else
            QTest::keyClick(chooser, Qt::Key_Escape);
        // Exactly one answer is expected in each case. A dismissal still reports, with an empty
        // scope, so a caller is not left waiting.
        EXPECT_EQ(answers, std::vector<std::optional<RecurrenceEditScope>>{c.scope});
        // Deletes the closed chooser now, so that the next round finds its own dialog under the
        // same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace task_recurrence_editor_test
} // namespace orvel
