/*
 * Drives the collaborations page and its editor as a user would, through clicks, typed text and
 * dialogs, and compares what is shown with what the database holds. A harness owns the database,
 * the provider container and the window, and a small view over the editor dialog reads and fills
 * its fields by object name. Records are prepared before the window is started or awaited
 * afterwards, because changes reach the page on later turns of the event loop. Stored results are
 * read through the repository rather than from the page.
 */
#include "features/creator/creation/content_creation_page_fixture.h"

#include "providers/store_providers.h"
#include "services/recovery/pending_editor_saves.h"
#include "features/creator/collaborations/creator_collaboration_editor_page.h"
#include "features/creator/collaborations/creator_collaboration_list.h"
#include "features/creator/collaborations/creator_collaborations_page.h"
#include "ui/workspace/workspace_page_stack.h"
#include "ui/widgets/shown_widgets.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

using Dialogs = ContentCreationHarness;

// The collaborations page over a fresh database in a window of its own, with the creator
// workspace on; the snack bar's messages are kept in `messages`.
struct CollaborationsHarness {
    // Members are destroyed from the last to the first, so the container goes before the database
    // it is bound to, and the theme outlives both.
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    std::unique_ptr<QWidget> window;
    QStringList messages;

    CollaborationsHarness()
    {
        // Held until the constructor ends, so the switch is being listened to while the wait below
        // reads it.
        const ProviderSubscription watching = container.listen(creatorFeatureProvider, [](const bool &) {});
        EXPECT_TRUE(testing::waitUntil([&] { return container.read(creatorFeatureProvider); }));
    }
    ~CollaborationsHarness()
    {
        // The window goes first, while the container and `messages`, which its page and snack bar
        // refer to, still exist. Settling comes after, with the container still there for whatever
        // the closing left queued.
        window.reset();
        testing::settle();
    }
    // Kept apart from the constructor so that a test can store records or turn the creator off
    // before the page is built.
    void start(QSize size = QSize(1100, 860))
    {
        window = testing::showInWindow(new CreatorCollaborationsPage(container), size);
        QWidget *shown = window.get();
        // This takes the place of the snack bar's timer: the message is noted when its timeout
        // would be scheduled and then expired at once, so no test has to wait for it to run out.
        SnackBarOverlay::install(shown, [this, shown](std::chrono::milliseconds, std::function<void()> expire) {
            messages << SnackBarOverlay::of(shown).currentMessage();
            expire();
        });
        settle();
    }
    void settle() const
    {
        // Either the record section or the disabled hint ends the wait, so this serves both states
        // of the creator switch. It asks for existence, not visibility.
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            return window->findChild<QWidget *>(u"creator-collaboration-records"_s) ||
                   window->findChild<QWidget *>(u"creator-collaborations-disabled"_s);
        }));
    }
    // Reads the repository anew at each call, so a value taken before a command does not follow
    // later changes.
    CreatorCollaborationWorkspace stored() const
    {
        return container.read(creatorCollaborationRepositoryProvider)->loadWorkspace();
    }
    std::shared_ptr<CreatorCollaborationCommands> commands() const
    {
        return container.read(creatorCollaborationCommandsProvider);
    }
    // Names in stored order, which is what the move buttons change.
    QStringList storedStatusNames() const
    {
        QStringList names;
        for (const CreatorCollaborationStatus &status : stored().statuses)
            names << status.name();
        return names;
    }
    // Until the page shows `key`: a command's refresh reaches the page on a later turn.
    template <class W = QWidget>
    W *await(const QString &key) const
    {
        // The last lookup is kept, so after a timeout the caller gets null and has to check it
        // before use.
        W *found = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            return (found = find<W>(key)) != nullptr;
        })) << key.toStdString();
        return found;
    }
    // The title and lines of the collaboration row keyed `key`, once the list shows it.
    std::optional<QStringList> awaitRecord(const QString &key) const
    {
        // The rows of the list are not widgets, so the record is looked up through the model's
        // roles and not by object name. List and model are fetched again on each turn, so no
        // pointer is held across a refresh. The first text is the title, the others are its lines.
        std::optional<QStringList> texts;
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            auto *list = find<QAbstractItemView>(u"creator-collaboration-list"_s);
            const QAbstractItemModel *model = list ? list->model() : nullptr;
            for (int row = 0; model && row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (index.data(CreatorCollaborationModel::keyRole).toString() == key)
                    texts = QStringList{index.data().toString()} + index.data(CreatorCollaborationModel::linesRole).toStringList();
            }
            return texts.has_value();
        })) << key.toStdString();
        return texts;
    }
    // Finds visible widgets only; the window's own findChild is the one to use for showing that
    // something was not built at all.
    template <class W = QWidget>
    W *find(const QString &key) const { return testing::visibleChild<W>(*window, key); }
    void click(const QString &key)
    {
        auto *button = find<QAbstractButton>(key);
        // A fatal assertion in a helper leaves only the helper, so after a missing button the test
        // goes on with the failure recorded.
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
        testing::settle();
    }
    // Types `name` into the status name dialog and presses "Kaydet".
    void nameStatus(const QString &name)
    {
        QDialog *dialog = Dialogs::waitForDialog(u"creator-collaboration-status-editor"_s);
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit *>(u"creator-collaboration-status-name"_s)->setText(name);
        ASSERT_TRUE(dialog->findChildren<QPushButton *>().size() >= 2);
        // The button is picked by its caption, so a changed caption would leave the dialog open
        // without a failure at this point.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == u"Kaydet")
                button->click();
        settle();
    }
    // Row names are built from the database id, not the position, so a name taken once follows its
    // status through moves and renames. `index` must lie within the stored list.
    QString statusRowId(int index) const
    {
        return u"creator-collaboration-status-"_s + QString::number(stored().statuses.at(index).id().value_or(0));
    }
};

// Statuses are added, renamed, moved and deleted through the page; a blank name closes the
// dialog and shows the command's message; the move buttons at the ends are off.
TEST(CreatorCollaborationsPage, EditsTheStatusList)
{
    CollaborationsHarness harness;
    harness.start();
    ASSERT_TRUE(harness.find(u"creator-collaboration-statuses-empty"_s));
    // The blank name sits between two good ones, so the third round also shows that adding still
    // works after a refusal.
    for (const QString &name : {u"Teklif"_s, u"   "_s, u"Yayında"_s}) {
        harness.click(u"creator-collaboration-add-status"_s);
        harness.nameStatus(name);
    }
    EXPECT_EQ(harness.messages, QStringList{u"Durum adı boş olamaz."_s});
    EXPECT_FALSE(Dialogs::dialog(u"creator-collaboration-status-editor"_s));
    ASSERT_EQ(harness.storedStatusNames(), (QStringList{u"Teklif"_s, u"Yayında"_s}));
    // Both names are taken before the move: `first` stands for "Teklif" from here on, wherever it
    // is in the list.
    const QString first = harness.statusRowId(0);
    const QString last = harness.statusRowId(1);
    ASSERT_TRUE(harness.await(last));
    EXPECT_FALSE(harness.find<QAbstractButton>(first + u"-up"_s)->isEnabled());
    EXPECT_TRUE(harness.find<QAbstractButton>(first + u"-down"_s)->isEnabled());
    EXPECT_FALSE(harness.find<QAbstractButton>(last + u"-down"_s)->isEnabled());

    harness.click(first + u"-down"_s);
    EXPECT_EQ(harness.storedStatusNames(), (QStringList{u"Yayında"_s, u"Teklif"_s}));
    // "Teklif" is now second, so its up button has to come on. The button is looked up again on
    // each turn, as the refresh may have built a new one.
    EXPECT_TRUE(testing::waitUntil([&] {
        testing::settle();
        const QAbstractButton *up = harness.find<QAbstractButton>(first + u"-up"_s);
        return up && up->isEnabled();
    }));

    harness.click(first + u"-edit"_s);
    harness.nameStatus(u"Sözleşme"_s);
    EXPECT_EQ(harness.storedStatusNames(), (QStringList{u"Yayında"_s, u"Sözleşme"_s}));

    // A collaboration of the deleted status stays, without a status.
    const auto status = harness.stored().statuses.at(1);
    // Index 1 is the renamed status after the move. Saving through the commands goes past the
    // editor, so the page learns of the record only by the refresh awaited below.
    ASSERT_TRUE(harness.commands()
                    ->saveDraft(std::nullopt, u"Kampanya"_s, status.syncId(), {.notes = QString()}, std::nullopt, {})
                    .isSuccess());
    ASSERT_TRUE(harness.awaitRecord(u"creator-collaboration-"_s + QString::number(*harness.stored().collaborations.at(0).id())));
    harness.click(first + u"-delete"_s);
    QDialog *confirm = Dialogs::waitForDialog(u"creator-collaboration-status-delete-dialog"_s);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->findChild<QLabel *>(u"creator-collaboration-status-delete-text"_s)->text(),
              u"“Sözleşme” silinecek. Bu durumdaki iş birlikleri silinmeyecek; durumsuz kalacak."_s);
    Dialogs::clickIn(confirm, u"creator-collaboration-status-delete-confirm"_s);
    EXPECT_EQ(harness.storedStatusNames(), QStringList{u"Yayında"_s});
    // The record must survive and lose only its reference, as the question promised.
    ASSERT_EQ(harness.stored().collaborations.size(), 1);
    EXPECT_EQ(harness.stored().collaborations.at(0).statusSyncId(), std::nullopt);
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"creator_collaborations_page"_s));
}

TEST(CreatorCollaborationsPage, ShowsOnlyTheSettingsHintWhileTheCreatorIsOff)
{
    CollaborationsHarness harness;
    // A record is stored first, so an empty database cannot be the reason that no records are
    // shown.
    ASSERT_TRUE(harness.commands()
                    ->saveDraft(std::nullopt, u"Kampanya"_s, std::nullopt, {.notes = QString()}, std::nullopt, {})
                    .isSuccess());
    harness.container.controller(creatorFeatureProvider)->setEnabled(false);
    harness.start();
    ASSERT_TRUE(harness.find<QLabel>(u"creator-collaborations-disabled"_s));
    EXPECT_EQ(harness.find<QLabel>(u"creator-collaborations-disabled"_s)->text(),
              u"Orvel Creator Ayarlar’dan açıldığında kullanılabilir."_s);
    // Searched without regard to visibility: the section must not exist, not merely be hidden.
    EXPECT_FALSE(harness.window->findChild<QWidget *>(u"creator-collaboration-records"_s));
}

// Borrows the dialog and does not own it, so it must not be used once the dialog has closed. The
// helpers use what they look up without a check, so the names given must exist in the dialog.
struct EditorView {
    QDialog *dialog;
    template <class W = QWidget>
    W *child(const QString &key) const
    {
        return dialog->findChild<W *>(key);
    }
    QString status() const { return child<QLabel>(u"creator-collaboration-save-status"_s)->text(); }
    // A hidden line counts as no error, whatever text it still holds.
    QString error() const
    {
        auto *line = child<QLabel>(u"creator-collaboration-save-error"_s);
        return line->isVisible() ? line->text() : QString();
    }
    // Replaces the whole text in one step instead of adding keystrokes, then lets the editor react
    // before the next check.
    void type(const QString &key, const QString &text) const
    {
        child<QLineEdit>(key)->setText(text);
        testing::settle();
    }
    void save() const { Dialogs::clickIn(dialog, u"creator-collaboration-save"_s); }
};

// A new collaboration starts untouched with "Kaydet" off; an amount with a decimal comma is
// stored with a point, small-letter currency is refused before anything is written.
TEST(CreatorCollaborationsPage, NewCollaborationIsCheckedAndStored)
{
    CollaborationsHarness harness;
    harness.start();
    harness.click(u"creator-collaboration-add"_s);
    const EditorView editor{Dialogs::waitForDialog(u"creator-collaboration-editor"_s)};
    ASSERT_TRUE(editor.dialog);
    EXPECT_EQ(editor.status(), u"Henüz kaydedilmedi"_s);
    EXPECT_FALSE(editor.child<QPushButton>(u"creator-collaboration-save"_s)->isEnabled());
    editor.type(u"creator-collaboration-title"_s, u"Kamera incelemesi "_s);
    EXPECT_EQ(editor.status(), u"Kaydedilmemiş değişiklikler"_s);
    EXPECT_TRUE(editor.child<QPushButton>(u"creator-collaboration-save"_s)->isEnabled());
    // Clearing the title brings the first status back, so the status depends on a difference from
    // the starting values and not on the mere fact that something was typed.
    editor.type(u"creator-collaboration-title"_s, QString());
    EXPECT_EQ(editor.status(), u"Henüz kaydedilmedi"_s);

    // Unfolds the payment section before its amount and currency are filled.
    Dialogs::clickIn(editor.dialog, u"creator-collaboration-payment"_s);
    editor.type(u"creator-collaboration-title"_s, u"Kamera incelemesi "_s);
    editor.type(u"creator-collaboration-amount"_s, u"12,5"_s);
    editor.type(u"creator-collaboration-currency"_s, u"try"_s);
    // The field shows its own message after typing, before any save is tried.
    EXPECT_EQ(editor.child<QLabel>(u"creator-collaboration-currency-error"_s)->text(), u"Para birimi üç büyük harf olmalı."_s);
    editor.save();
    // The same rule stops the save, and the failure shows in three places: the error line, the
    // status and the retry button.
    EXPECT_EQ(editor.error(), u"Para birimi üç büyük harf olmalı."_s);
    EXPECT_EQ(editor.status(), u"Kaydedilemedi"_s);
    EXPECT_TRUE(editor.child<QWidget>(u"creator-collaboration-save-retry"_s)->isVisible());
    EXPECT_TRUE(harness.stored().collaborations.isEmpty());

    editor.type(u"creator-collaboration-currency"_s, u"TRY"_s);
    // A corrected field takes the old save error away at once, without waiting for the next save.
    EXPECT_EQ(editor.error(), QString());
    EXPECT_TRUE(testing::saveScreenshotWith(*harness.window, *editor.dialog, u"creator_collaboration_editor"_s));
    editor.save();
    EXPECT_TRUE(testing::waitUntil([] { return !Dialogs::dialog(u"creator-collaboration-editor"_s); }));
    ASSERT_EQ(harness.stored().collaborations.size(), 1);
    const CreatorCollaboration saved = harness.stored().collaborations.at(0);
    // The title was typed with a trailing blank, which is gone from the stored one.
    EXPECT_EQ(saved.title(), u"Kamera incelemesi"_s);
    EXPECT_EQ(saved.details().amount, u"12.5"_s);
    EXPECT_EQ(saved.details().currencyCode, u"TRY"_s);
    const QString row = u"creator-collaboration-"_s + QString::number(*saved.id());
    // Title first, then the status line, which says that none is set, then the amount with its
    // currency.
    EXPECT_EQ(harness.awaitRecord(row), (QStringList{u"Kamera incelemesi"_s, u"Durumsuz"_s, u"Anlaşma tutarı (tahsilat değil): 12.5 TRY"_s}));

    // A click on the row opens the stored collaboration again.
    auto *list = harness.find<FittedListView>(u"creator-collaboration-list"_s);
    ASSERT_TRUE(list);
    // Rows are painted by the view and are not widgets to click, so the click goes to the viewport
    // at the middle of the first row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
    QDialog *reopened = Dialogs::waitForDialog(u"creator-collaboration-editor"_s);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->windowTitle(), u"İş birliğini düzenle"_s);
    EXPECT_EQ(reopened->findChild<QLineEdit *>(u"creator-collaboration-title"_s)->text(), u"Kamera incelemesi"_s);
    Dialogs::clickIn(reopened, u"creator-collaboration-cancel"_s);
}

// The calendar opens on the typed day, or today when the text is no date, and writes the
// picked day in the field's own form.
TEST(CreatorCollaborationEditor, DueDateCalendarStartsAtTheTypedDayAndWritesThePickedOne)
{
    CollaborationsHarness harness;
    harness.start();
    harness.click(u"creator-collaboration-add"_s);
    const EditorView editor{Dialogs::waitForDialog(u"creator-collaboration-editor"_s)};
    ASSERT_TRUE(editor.dialog);
    // Unfolds the section that holds the due date and its picker button.
    Dialogs::clickIn(editor.dialog, u"creator-collaboration-details"_s);
    // Looks through all top-level widgets, so it does not matter which window the picker belongs
    // to. The visibility check passes over a calendar left from an earlier opening.
    const auto openCalendar = [&]() -> QCalendarWidget * {
        Dialogs::clickIn(editor.dialog, u"creator-collaboration-due-date-picker"_s);
        QCalendarWidget *calendar = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            for (QWidget *top : QApplication::topLevelWidgets())
                for (auto *found : top->findChildren<QCalendarWidget *>(u"orvel-date-picker-calendar"_s))
                    if (found->isVisible())
                        calendar = found;
            return calendar != nullptr;
        }));
        return calendar;
    };

    // 2028 is a leap year, so the 29th of February is a real day the calendar must be able to
    // start on.
    editor.type(u"creator-collaboration-due-date"_s, u"2028-02-29"_s);
    QCalendarWidget *calendar = openCalendar();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2028, 2, 29));
    // The range covers what the four-digit year of the text form can hold, with year 0 left out.
    EXPECT_EQ(calendar->minimumDate(), QDate(1, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(9999, 12, 31));
    // Selecting a day is only half of the pick: the field is compared after the confirm button has
    // been pressed.
    calendar->setSelectedDate(QDate(2028, 3, 5));
    auto *confirm = calendar->window()->findChild<QPushButton *>(u"orvel-date-picker-confirm"_s);
    EXPECT_EQ(confirm->text(), u"Seç"_s);
    confirm->click();
    testing::settle();
    EXPECT_EQ(editor.child<QLineEdit>(u"creator-collaboration-due-date"_s)->text(), u"2028-03-05"_s);
    EXPECT_EQ(editor.status(), u"Kaydedilmemiş değişiklikler"_s);

    // "2028-2-5" lacks the leading zeros and so counts as no date, although a person could read
    // it. Cancelling must leave this text as typed.
    editor.type(u"creator-collaboration-due-date"_s, u"2028-2-5"_s);
    calendar = openCalendar();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    calendar->window()->findChild<QPushButton *>(u"orvel-date-picker-cancel"_s)->click();
    testing::settle();
    EXPECT_EQ(editor.child<QLineEdit>(u"creator-collaboration-due-date"_s)->text(), u"2028-2-5"_s);
}

// A picked idea stays a pending change of the editor until "Kaydet" stores it with the
// collaboration; the row counts it at once.
TEST(CreatorCollaborationsPage, LinksPickedInTheEditorAreStoredWithIt)
{
    CollaborationsHarness harness;
    const auto ideas = harness.container.read(creatorCommandsProvider);
    // Both ideas exist before the page starts. The second one gives the search something to leave
    // out.
    const auto idea = ideas->createIdea(CreatorContentIdea({.title = u"Kutu açılışı"_s, .createdAt = Instant::now()}));
    ASSERT_TRUE(idea.isSuccess());
    ASSERT_TRUE(ideas->createIdea(CreatorContentIdea({.title = u"Tur videosu"_s, .createdAt = Instant::now()})).isSuccess());
    harness.start();
    harness.click(u"creator-collaboration-add"_s);
    const EditorView editor{Dialogs::waitForDialog(u"creator-collaboration-editor"_s)};
    ASSERT_TRUE(editor.dialog);
    editor.type(u"creator-collaboration-title"_s, u"Lansman"_s);
    Dialogs::clickIn(editor.dialog, u"creator-collaboration-links-header"_s);
    EXPECT_EQ(editor.child<QLabel>(u"creator-collaboration-links-idea-subtitle"_s)->text(), u"Bağlı kayıt yok"_s);
    Dialogs::clickIn(editor.dialog, u"creator-collaboration-links-idea-select"_s);
    QDialog *picker = Dialogs::waitForDialog(u"creator-collaboration-links-picker"_s);
    ASSERT_TRUE(picker);
    auto *options = picker->findChild<QListWidget *>(u"creator-collaboration-links-options"_s);
    ASSERT_EQ(options->count(), 2);
    // The search works on the changed text alone, with no button: "kutu" in small letters still
    // finds "Kutu açılışı", and the list shrinks from two options to one.
    picker->findChild<QLineEdit *>(u"creator-collaboration-links-idea-search"_s)->setText(u"kutu"_s);
    ASSERT_EQ(options->count(), 1);
    EXPECT_EQ(options->item(0)->text(), u"Kutu açılışı"_s);
    // Item 0 is now the only match, so the check lands on the wanted idea without relying on the
    // order of the full list.
    options->item(0)->setCheckState(Qt::Checked);
    Dialogs::clickIn(picker, u"creator-collaboration-links-save"_s);
    EXPECT_TRUE(testing::waitUntil([] { return !Dialogs::dialog(u"creator-collaboration-links-picker"_s); }));
    EXPECT_EQ(editor.child<QLabel>(u"creator-collaboration-links-idea-subtitle"_s)->text(), u"1 bağlı kayıt"_s);
    EXPECT_TRUE(harness.stored().collaborations.isEmpty());

    editor.save();
    EXPECT_TRUE(testing::waitUntil([] { return !Dialogs::dialog(u"creator-collaboration-editor"_s); }));
    ASSERT_EQ(harness.stored().collaborations.size(), 1);
    // The links are not part of the collaboration's own fields, so they are read through the link
    // queries, by its sync id and the kind of record.
    const auto queries = harness.container.read(creatorCollaborationLinkQueriesProvider);
    EXPECT_EQ(queries->loadSelection(harness.stored().collaborations.at(0).syncId(), CreatorCollaborationLinkKind::idea)
                  .selectedSyncIds,
              QStringList{*idea.value().syncId()});
}

// A compact page opens the editor as a page of its stack; that page does not leave with
// unsaved work, neither for the window's flush nor for a pop, and "Kaydet" takes it away.
TEST(CreatorCollaborationEditor, CompactPageOpensTheEditorAsAPageThatHoldsUnsavedWork)
{
    CollaborationsHarness harness;
    // The second argument asks for the compact layout. start() is not used, as the page has to sit
    // inside a stack; no snack bar is installed this way, so `messages` stays empty in this test.
    auto *stack = new WorkspacePageStack(new CreatorCollaborationsPage(harness.container, true));
    harness.window = testing::showInWindow(stack, QSize(560, 860));
    harness.settle();
    harness.click(u"creator-collaboration-add"_s);
    // Kept for later comparison: as long as the stack shows this same page, the editor has not
    // left.
    QWidget *page = stack->currentWidget();
    ASSERT_EQ(page->objectName(), u"creator-collaboration-editor-page"_s);
    // The editor is still a QDialog, but embedded in the page, so it is searched for under the
    // page and not awaited as an open dialog.
    const EditorView editor{page->findChild<QDialog *>(u"creator-collaboration-editor"_s)};
    ASSERT_TRUE(editor.dialog);
    EXPECT_FALSE(editor.dialog->isWindow()) << "no dialog over a narrow window";
    EXPECT_EQ(editor.status(), u"Henüz kaydedilmedi"_s);
    // Text and visibility are checked together, since a folded section may keep its labels and
    // only hide them.
    for (QLabel *caption : editor.dialog->findChildren<QLabel *>())
        EXPECT_FALSE(caption->isVisible() && caption->text() == u"Ödeme durumu"_s) << "a folded section hides its captions";
    editor.type(u"creator-collaboration-title"_s, u"Podcast konukluğu"_s);

    // An optional tells a refusal from an answer that never came: it stays empty until the
    // callback runs.
    std::optional<bool> flushed;
    PendingEditorSaves::instance().flushAll([&](bool done) { flushed = done; });
    testing::settle();
    EXPECT_EQ(flushed, false);
    // The pop is refused at once and the question is answered later, so the call itself does not
    // wait for the user.
    EXPECT_FALSE(stack->maybePop());
    QDialog *question = Dialogs::waitForDialog(u"creator-collaboration-discard-dialog"_s);
    ASSERT_TRUE(question);
    Dialogs::clickIn(question, u"creator-collaboration-discard-cancel"_s);
    EXPECT_EQ(stack->currentWidget(), page);
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"creator_collaboration_editor_page"_s));

    editor.save();
    // Only the address of the page is compared, as the page itself may already be gone.
    EXPECT_TRUE(testing::waitUntil([&] { return stack->currentWidget() != page; }));
    ASSERT_EQ(harness.stored().collaborations.size(), 1);
    EXPECT_EQ(harness.stored().collaborations.at(0).title(), u"Podcast konukluğu"_s);
    // Emptied first, so that the earlier refusal cannot be taken for the new answer.
    flushed.reset();
    PendingEditorSaves::instance().flushAll([&](bool done) { flushed = done; });
    testing::settle();
    EXPECT_EQ(flushed, true);
}

// While the editor holds unsaved work its tab and the window may not close; "Kaydet" ends
// that. Escape on a changed editor asks first, and "Vazgeç" there keeps the draft.
TEST(CreatorCollaborationEditor, RefusesTheTabCloseUntilSaved)
{
    CollaborationsHarness harness;
    harness.start();
    // Any number serves here as long as the editor and the flush below use the same one.
    constexpr qint64 tab = 4711;
    const auto commands = harness.commands();
    // The editor is opened directly, not by the page's button, so that the test can give it a save
    // scope. The callback holds the commands by shared pointer, which keeps them alive for as long
    // as the editor may save.
    showCreatorCollaborationEditor(
        harness.window.get(),
        {.customFields = std::nullopt,
         .save = [commands](const std::optional<CreatorCollaboration> &expected, const QString &title,
                            const std::optional<QString> &status, const CreatorCollaborationDetails &details,
                            const std::optional<CreatorCustomFieldEdits> &fields) {
             return commands->saveDraft(expected, title, status, details, fields, {}).value();
         },
         .saveScope = tab});
    const EditorView editor{Dialogs::waitForDialog(u"creator-collaboration-editor"_s)};
    ASSERT_TRUE(editor.dialog);
    // With a scope the flush is limited to that tab, without one it covers all pending editors. No
    // answer in time counts as true, so the refusals expected below cannot pass by silence.
    const auto flush = [](std::optional<qint64> scope) {
        std::optional<bool> answer;
        if (scope)
            PendingEditorSaves::instance().flushScope(*scope, [&](bool ok) { answer = ok; });
        else
            PendingEditorSaves::instance().flushAll([&](bool ok) { answer = ok; });
        EXPECT_TRUE(testing::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(true);
    };
    // An untouched editor holds nothing back; the same call is refused once a title is typed.
    EXPECT_TRUE(flush(tab));
    editor.type(u"creator-collaboration-title"_s, u"Yaz kampanyası"_s);
    EXPECT_FALSE(flush(tab));
    EXPECT_FALSE(flush(std::nullopt));

    QTest::keyClick(editor.dialog, Qt::Key_Escape);
    QDialog *ask = Dialogs::waitForDialog(u"creator-collaboration-discard-dialog"_s);
    ASSERT_TRUE(ask);
    Dialogs::clickIn(ask, u"creator-collaboration-discard-cancel"_s);
    // The editor must still be open before its field is read, since `editor` only borrows the
    // dialog.
    ASSERT_TRUE(Dialogs::dialog(u"creator-collaboration-editor"_s));
    EXPECT_EQ(editor.child<QLineEdit>(u"creator-collaboration-title"_s)->text(), u"Yaz kampanyası"_s);

    editor.save();
    EXPECT_TRUE(testing::waitUntil([] { return !Dialogs::dialog(u"creator-collaboration-editor"_s); }));
    // With the editor saved and closed, nothing in this scope objects any more.
    EXPECT_TRUE(flush(tab));
    ASSERT_EQ(harness.stored().collaborations.size(), 1);
}

} // namespace
} // namespace orvel::content_creation_fixture
