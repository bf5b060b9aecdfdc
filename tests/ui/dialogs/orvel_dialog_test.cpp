/*
 * Opens real dialogs over a shown window and drives them with simulated clicks and keys, to check
 * how they look, what they return and when they go away. A dialog is opened from a widget inside
 * the window and reports through a callback, with a value when confirmed and with nullopt when it
 * ends otherwise. The general dialog is tested first with a small two-button body, then the date
 * and time pickers. Tests hold dialogs through QPointer, which turns null on deletion, and wait
 * until a dialog is exposed before sending it input.
 */
#include "ui/dialogs/orvel_date_picker.h"
#include "ui/theme/orvel_theme.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/dialogs/orvel_time_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTableView>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A window with a sidebar button beside a tab whose page holds the widget dialogs open from.
struct DialogHostWindow {
    // The page sits one level down, inside a tab, so that the widget a dialog is opened from is
    // not the window itself.
    DialogHostWindow()
    {
        auto *layout = new QHBoxLayout(&window);
        sidebar = new QPushButton(u"Görevler"_s, &window);
        layout->addWidget(sidebar);
        auto *tab = new QWidget(&window);
        page = new QLabel(u"Bugün"_s, tab);
        layout->addWidget(tab);
        window.resize(800, 500);
        window.show();
        // A fatal assertion returns from its function and cannot be used in a constructor, so a
        // window that fails to appear is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The handler holds a pointer to this object, so the struct has to stay where it was built
        // and must not be copied.
        QObject::connect(sidebar, &QPushButton::clicked, [this] { ++sidebarClicks; });
    }
    // A click as the window system delivers it, so a modal dialog can hold it back.
    void clickSidebar()
    {
        // The position counts from the window's corner, so the button's centre is mapped into the
        // window. Events are processed afterwards so that the click has been handled before the
        // counter is read.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, sidebar->mapTo(&window, sidebar->rect().center()));
        QCoreApplication::processEvents();
    }

    // Owns the sidebar, the tab and the page through Qt's parent tree, and also the dialogs opened
    // over it. The pointers below do not own anything.
    QWidget window;
    QPushButton *sidebar = nullptr;
    QLabel *page = nullptr;
    int sidebarClicks = 0;
};

// A dialog with a button that ends it with 7 and one that rejects it.
QDialog *numberDialog(QWidget *root, DialogPop<int> pop)
{
    auto *dialog = new QDialog(root);
    auto *layout = new QHBoxLayout(dialog);
    auto *seven = new QPushButton(u"Yedi"_s, dialog);
    seven->setObjectName(u"seven"_s);
    auto *cancel = new QPushButton(u"Vazgeç"_s, dialog);
    cancel->setObjectName(u"cancel"_s);
    layout->addWidget(seven);
    layout->addWidget(cancel);
    // pop is copied into the handler because this function has long returned when the click comes.
    // Cancelling goes through reject() and delivers no value.
    QObject::connect(seven, &QPushButton::clicked, dialog, [pop] { pop(7); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return dialog;
}

// The tests run no event loop of their own, so an object given to deleteLater() would stay alive.
// Sending the pending deletions by hand carries them out, which is needed before a QPointer can be
// expected to be null.
void deleteDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(OrvelDialog, OpensOverTheWholeWindowInTheLookOfItsPlace)
{
    DialogHostWindow workspace;
    // The colour is set on the page alone and not on the window. Finding it on the dialog shows
    // that the look is taken from the widget it was opened from, although its parent is the
    // window.
    QPalette tabPalette = workspace.page->palette();
    tabPalette.setColor(QPalette::Window, QColor(u"#15171A"_s));
    workspace.page->setPalette(tabPalette);

    const QPointer<QDialog> dialog =
        showOrvelDialog<int>(workspace.page, numberDialog, [](std::optional<int>) {}, {.routeName = u"task-edit"_s});
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->parentWidget(), &workspace.window);
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());
    EXPECT_EQ(dialog->objectName(), u"task-edit"_s);
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(u"#15171A"_s));

    // The same click is made twice. It is held back while the dialog is open and counted once the
    // dialog is gone, which shows that the zero came from the modal dialog and not from a click
    // that missed.
    workspace.clickSidebar();
    EXPECT_EQ(workspace.sidebarClicks, 0);
    dialog->reject();
    deleteDeferred();
    EXPECT_FALSE(dialog);
    workspace.clickSidebar();
    EXPECT_EQ(workspace.sidebarClicks, 1);
}

TEST(OrvelDialog, DeliversThePoppedValueOnceOrNothingWhenItEndsOtherwise)
{
    struct Case {
        const char *name;
        bool barrierDismissible;
        std::vector<std::function<void(QDialog &)>> steps; // the last one ends the dialog
        std::optional<int> result;
    };
    const auto click = [](const char *name) {
        // Keeps just the pointer to the name, which works because the callers pass string
        // literals.
        return [name](QDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
        };
    };
    // To the focused button first, as a user's key goes, which passes it on to the dialog.
    const auto escape = [](QDialog &dialog) {
        QWidget *focused = dialog.focusWidget();
        // On failure this leaves the lambda alone, not the test that called it.
        ASSERT_TRUE(focused && focused != &dialog);
        QTest::keyClick(focused, Qt::Key_Escape);
    };
    const auto closeWindow = [](QDialog &dialog) { dialog.close(); };
    const Case cases[] = {
        {"popped", true, {click("seven")}, 7},
        {"rejected by its own button", true, {click("cancel")}, std::nullopt},
        {"dismissed with Escape", true, {escape}, std::nullopt},
        {"dismissed by closing its window", true, {closeWindow}, std::nullopt},
        {"not dismissible: Escape and close do nothing", false, {escape, closeWindow, click("seven")}, 7},
        {"not dismissible: it can still reject itself", false, {escape, click("cancel")}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that nothing of the previous dialog or its focus carries
        // over.
        DialogHostWindow workspace;
        std::vector<std::optional<int>> results;
        const QPointer<QDialog> dialog = showOrvelDialog<int>(
            workspace.page, numberDialog, [&](std::optional<int> result) { results.push_back(result); },
            {.barrierDismissible = c.barrierDismissible});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Runs all steps but the last and expects the dialog to survive each one with no result.
        // For {escape, closeWindow, click("seven")} these are steps 0 and 1, and the click then
        // delivers 7. A case needs at least one step, because the last is taken without a check.
        for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) {
            c.steps[i](*dialog);
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(results.empty());
        }
        c.steps.back()(*dialog);
        ASSERT_TRUE(dialog); // deleted later, not at once
        dialog->reject();    // ending it again changes nothing
        // A dismissal calls back too, with nullopt, so exactly one entry is expected in every
        // case. The extra reject() above must not add a second one.
        EXPECT_EQ(results, std::vector<std::optional<int>>{c.result});
        deleteDeferred();
        EXPECT_FALSE(dialog);
    }
}

TEST(OrvelDatePicker, ShowsTheCalendarDaysAndGivesTheConfirmedDayWithoutItsTime)
{
    DialogHostWindow workspace;
    std::vector<std::optional<QDate>> picked;
    // Shared by all three pickers below, so the list grows by one entry per dialog.
    const auto remember = [&](std::optional<QDate> day) { picked.push_back(day); };
    const QPointer<QDialog> dialog =
        showOrvelDatePicker(workspace.page, Instant::local(2026, 3, 16, 14, 30), Instant::local(2026, 1, 1, 9),
                            Instant::local(2026, 12, 31, 23, 59), remember);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *calendar = dialog->findChild<QCalendarWidget *>(u"orvel-date-picker-calendar"_s);
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 16));
    EXPECT_EQ(calendar->minimumDate(), QDate(2026, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 12, 31));
    EXPECT_EQ(dialog->findChild<QLabel *>(u"orvel-date-picker-help"_s)->text(), u"Tarih seçin"_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"orvel-date-picker-cancel"_s)->text(), u"İptal"_s);
    auto *confirm = dialog->findChild<QPushButton *>(u"orvel-date-picker-confirm"_s);
    EXPECT_EQ(confirm->text(), u"Tamam"_s);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(picked, std::vector<std::optional<QDate>>{QDate(2026, 3, 16)});

    const QPointer<QDialog> second = showOrvelDatePicker(
        workspace.page, Instant::local(2026, 3, 16), Instant::local(2026, 1, 1), Instant::local(2026, 12, 31), remember,
        {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s, .helpText = u"Başlangıç gününü seçin"_s});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    EXPECT_EQ(second->findChild<QLabel *>(u"orvel-date-picker-help"_s)->text(), u"Başlangıç gününü seçin"_s);
    EXPECT_EQ(second->findChild<QPushButton *>(u"orvel-date-picker-cancel"_s)->text(), u"Vazgeç"_s);
    auto *choose = second->findChild<QPushButton *>(u"orvel-date-picker-confirm"_s);
    EXPECT_EQ(choose->text(), u"Seç"_s);
    // "Vazgeç" then the filled "Seç", which answers Enter, as in every other dialog.
    auto *back = second->findChild<QPushButton *>(u"orvel-date-picker-cancel"_s);
    // Both positions are mapped into the dialog, so they can be compared whatever widgets the
    // buttons sit in.
    EXPECT_LT(back->mapTo(second, QPoint()).x(), choose->mapTo(second, QPoint()).x());
    EXPECT_TRUE(choose->isDefault());
    EXPECT_TRUE(choose->styleSheet().contains(OrvelTheme::primary().name(), Qt::CaseInsensitive))
        << "filled in the accent: " << qPrintable(choose->styleSheet());
    // The key goes to the table inside the calendar, which holds the day grid. One step right
    // moves 16 March to 17 March.
    QTest::keyClick(second->findChild<QCalendarWidget *>()->findChild<QTableView *>(), Qt::Key_Right);
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(picked.back(), QDate(2026, 3, 17));

    const QPointer<QDialog> third = showOrvelDatePicker(workspace.page, Instant::local(2026, 3, 16),
                                                        Instant::local(2026, 1, 1), Instant::local(2026, 12, 31),
                                                        remember);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(third));
    QTest::mouseClick(third->findChild<QPushButton *>(u"orvel-date-picker-cancel"_s), Qt::LeftButton);
    // Cancelling adds an entry of its own, an empty one, after the two confirmed days.
    EXPECT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked.back(), std::nullopt);
}

// Enter in the year box once pressed the default button and closed the picker on the old
// year; the box was also narrower than a four-digit year.
TEST(OrvelDatePicker, TakesATypedYearOnEnterAndShowsTheWholeYearBox)
{
    DialogHostWindow workspace;
    std::vector<std::optional<QDate>> picked;
    const QPointer<QDialog> dialog =
        showOrvelDatePicker(workspace.page, Instant::local(2026, 3, 16), Instant::local(2000, 1, 1),
                            Instant::local(2100, 12, 31), [&](std::optional<QDate> day) { picked.push_back(day); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *calendar = dialog->findChild<QCalendarWidget *>(u"orvel-date-picker-calendar"_s);
    // These are the names Qt itself gives the calendar's inner widgets. They are not part of its
    // documented interface, so the assertion below guards against their absence.
    auto *yearButton = calendar->findChild<QToolButton *>(u"qt_calendar_yearbutton"_s);
    auto *yearBox = calendar->findChild<QSpinBox *>(u"qt_calendar_yearedit"_s);
    ASSERT_TRUE(yearButton && yearBox);
    // The year box stays hidden until the year button is clicked, so its size can be checked only
    // after this.
    QTest::mouseClick(yearButton, Qt::LeftButton);
    ASSERT_TRUE(yearBox->isVisible());
    EXPECT_GE(yearBox->width(), yearBox->sizeHint().width()) << "the year box is cut";
    EXPECT_GE(yearBox->height(), yearBox->sizeHint().height()) << "the year box is cut";
    // Selects the old year so that the typed digits replace it instead of being added to it.
    yearBox->selectAll();
    QTest::keyClicks(yearBox, u"2031"_s);
    QTest::keyClick(yearBox, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dialog && dialog->isVisible()) << "Enter takes the year, it does not close the picker";
    EXPECT_TRUE(picked.empty());
    // The calendar and the year box belong to the dialog. Stopping here if it is gone keeps the
    // checks below from using deleted widgets.
    ASSERT_TRUE(dialog);
    EXPECT_EQ(calendar->yearShown(), 2031);
    EXPECT_FALSE(yearBox->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"orvel-date-picker-confirm"_s), Qt::LeftButton);
    // The new year keeps the selected day and month: 16 March 2026 becomes 16 March 2031.
    EXPECT_EQ(picked, std::vector<std::optional<QDate>>{QDate(2031, 3, 16)});
}

TEST(OrvelTimePicker, KeepsAnInvalidTimeOpenAndGivesTheConfirmedOne)
{
    DialogHostWindow workspace;
    std::vector<std::optional<QTime>> picked;
    const QPointer<QDialog> dialog =
        showOrvelTimePicker(workspace.page, QTime(9, 5), [&](std::optional<QTime> time) { picked.push_back(time); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const auto text = [&](const char *name) {
        // Labels, buttons and line edits all have a text property, so one helper reads them all.
        // The name has to exist, because the widget found is used without a check.
        return dialog->findChild<QWidget *>(QString::fromLatin1(name))->property("text").toString();
    };
    EXPECT_EQ(dialog->windowTitle(), u"Saat seç"_s);
    EXPECT_EQ(text("orvel-time-picker-help"), u"Saat seç"_s);
    EXPECT_EQ(text("orvel-time-picker-hour-label"), u"Saat"_s);
    EXPECT_EQ(text("orvel-time-picker-minute-label"), u"Dakika"_s);
    EXPECT_EQ(text("orvel-time-picker-cancel"), u"İptal"_s);
    EXPECT_EQ(text("orvel-time-picker-confirm"), u"Tamam"_s);
    // Single digits are shown with a leading zero, so 9:05 fills the fields with 09 and 05.
    EXPECT_EQ(text("orvel-time-picker-hour"), u"09"_s);
    EXPECT_EQ(text("orvel-time-picker-minute"), u"05"_s);

    auto *hour = dialog->findChild<QLineEdit *>(u"orvel-time-picker-hour"_s);
    auto *minute = dialog->findChild<QLineEdit *>(u"orvel-time-picker-minute"_s);
    auto *error = dialog->findChild<QLabel *>(u"orvel-time-picker-error"_s);
    auto *confirm = dialog->findChild<QPushButton *>(u"orvel-time-picker-confirm"_s);
    EXPECT_FALSE(error->isVisible());
    struct Entry {
        const char *hour;
        const char *minute;
    };
    // In each entry one half is wrong and the other is valid: an hour just past 23, a missing
    // hour, and a minute just past 59.
    for (const Entry invalid : {Entry{"24", "00"}, Entry{"", "30"}, Entry{"7", "60"}}) {
        SCOPED_TRACE(invalid.hour);
        hour->setText(QString::fromLatin1(invalid.hour));
        minute->setText(QString::fromLatin1(invalid.minute));
        QTest::mouseClick(confirm, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), u"Geçerli bir saat girin"_s);
    }
    EXPECT_TRUE(picked.empty());

    hour->clear();
    // Typed rather than set, because typing passes through the field's input filter. The x is
    // dropped and the remaining 7 is accepted without a leading zero, giving 7:45 from the dialog
    // that refused three entries before.
    QTest::keyClicks(hour, u"7x"_s); // only digits reach the field
    minute->setText(u"45"_s);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(picked, std::vector<std::optional<QTime>>{QTime(7, 45)});

    const QPointer<QDialog> dismissed =
        showOrvelTimePicker(workspace.page, QTime(23, 59), [&](std::optional<QTime> time) { picked.push_back(time); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dismissed));
    // Sent to the window rather than to a chosen widget, so the key finds its own way to whatever
    // has the focus.
    QTest::keyClick(dismissed->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // One entry came from the confirmed time and one from Escape, so neither dialog reported
    // twice.
    EXPECT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked.back(), std::nullopt);
}

} // namespace
} // namespace orvel
