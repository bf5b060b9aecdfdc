/*
 * Drives the task tag selector dialog with simulated clicks and key presses and checks what it
 * shows, which operations it calls and what it finally answers. RecordingOperations stands in for
 * the create and merge calls: it records a call, runs a hook while the dialog is still waiting,
 * then returns or throws as the case asks. SelectorWindow hosts the dialog on a page, finds its
 * widgets by object name and collects the answers. A test sets the hooks, opens the dialog, acts
 * on it, compares its text outline, and saves last, because saving closes the dialog and produces
 * the answer.
 */
#include "core/errors/errors.h"
#include "features/shared/shared_components_fixture.h"
#include "task_dialog_test_printing.h"
#include "features/tasks/dialogs/task_tag_selector.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_tag_selector_test {

TaskTag tag(const char *syncId, const QString &name, double sortOrder)
{
    // Both timestamps are the same fixed moment, so test tags differ in id, name and sort order
    // alone and no result can hinge on time.
    const Instant made = Instant::utc(2026, 3, 1);
    return TaskTag(QString::fromLatin1(syncId), name, sortOrder, made, made);
}

// "Planlama" and "PLANLAMA" share a normalised name; the list order differs from the sort order.
std::vector<TaskTag> someTags()
{
    return {tag("tag-b", u"Planlama"_s, 2), tag("tag-z", u"Okuma"_s, 0), tag("tag-a", u"PLANLAMA"_s, 2),
            tag("tag-c", u"Ev"_s, 1)};
}

// Operations that record their calls and answer as the test says. `during` runs inside the call,
// while the selector waits for it.
struct RecordingOperations {
    std::vector<QString> created;
    // Survivor id first, then the ids to be merged into it.
    std::vector<std::pair<QString, std::set<QString>>> merged;
    // By default creation succeeds with the id "tag-new" and sort order 5. That is higher than the
    // orders used for listed tags here, so a new copy of "Ev" (order 1) is numbered Kopya 2.
    std::function<std::optional<TaskTag>(const QString &)> createAnswer = [this](const QString &name) {
        return std::optional<TaskTag>(tag("tag-new", name, 5));
    };
    // Returning means the merge succeeded; a test makes it fail by throwing from here.
    std::function<void()> mergeAnswer = [] {};
    std::function<void()> during = [] {};

    TaskTagSelectorOperations operations()
    {
        // The callbacks capture this object and not copies of the hooks, so the hooks are looked
        // up when a call happens. The order inside matters: the call is recorded before `during`
        // runs, so a hook can already read it, and the answer or exception comes last, so the hook
        // sees the dialog in its waiting state.
        return {[this](const QString &name) {
                    created.push_back(name);
                    during();
                    return createAnswer(name);
                },
                [this](const QString &survivor, const std::set<QString> &mergedIds) {
                    merged.emplace_back(survivor, mergedIds);
                    during();
                    mergeAnswer();
                }};
    }
};

struct SelectorWindow {
    SelectorWindow() : page(OrvelTheme::light(), 900)
    {
        page.add(new QLabel(u"Görevler"_s));
        page.show(800);
    }

    void open(const std::vector<TaskTag> &tags, const std::set<QString> &selected = {})
    {
        // The dialog of an earlier case goes first, so that only the new one is found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Starting from an empty list lets a test that opens the dialog twice still expect exactly
        // one answer per opening.
        answers.clear();
        // Each answer is appended, not overwritten, so a dialog that answered twice would show up
        // as a size of 2.
        showTaskTagSelectorDialog(&page.page, recording.operations(), selected, tags,
                                  [this](std::optional<TaskTagSelection> selection) { answers.push_back(selection); });
        // The dialog is found as a child of the page by its object name, which is why a leftover
        // from an earlier opening must be gone by now.
        dialog = page.page.findChild<QDialog *>(u"task-tag-selector"_s);
        // An ASSERT leaves only this function, not the calling test; the lookups below therefore
        // still have to cope with a null dialog.
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    template <class W>
    W *get(const QString &name) const
    {
        // A missing widget fails the test under its name, and null is returned to the caller.
        W *found = dialog ? dialog->findChild<W *>(name) : nullptr;
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QWidget *group(const QString &normalized) const { return get<QWidget>(u"task-tag-group-"_s + normalized); }
    QCheckBox *option(const QString &syncId) const { return get<QCheckBox>(u"task-tag-option-"_s + syncId); }

    // "title | subtitle | [Birleştir] | ☑/☐ option …" per group, in the order shown.
    std::vector<QString> outline() const
    {
        // Changes to the list can leave replaced widgets waiting for deletion. Flushing them first
        // keeps stale groups and rows out of the outline.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QWidget *> groups;
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if (w->objectName().startsWith(u"task-tag-group-"_s) && w->findChild<QLabel *>(u"task-tag-heading-title"_s))
                groups.push_back(w);
        // findChildren follows the object tree, not the screen, so position decides the order. y()
        // is relative to the parent, so this comparison relies on the groups being siblings.
        std::sort(groups.begin(), groups.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        std::vector<QString> lines;
        for (QWidget *g : groups) {
            QString line = g->findChild<QLabel *>(u"task-tag-heading-title"_s)->text() + u" | "_s
                + g->findChild<QLabel *>(u"task-tag-heading-subtitle"_s)->text();
            for (QPushButton *merge : g->findChildren<QPushButton *>())
                if (merge->objectName().startsWith(u"task-tag-merge-"_s))
                    line += u" | ["_s + merge->text() + u"]"_s;
            const QList<QCheckBox *> found = g->findChildren<QCheckBox *>();
            std::vector<QCheckBox *> boxes(found.begin(), found.end());
            // Sorted by position for the same reason as the groups, so the copy numbers are
            // checked in the order a user reads them.
            std::sort(boxes.begin(), boxes.end(), [](QCheckBox *a, QCheckBox *b) { return a->y() < b->y(); });
            for (QCheckBox *box : boxes)
                line += (box->isChecked() ? u" | ☑ "_s : u" | ☐ "_s) + box->text();
            lines.push_back(line);
        }
        return lines;
    }

    QString error() const
    {
        auto *line = get<QLabel>(u"task-tag-create-error"_s);
        // A hidden line counts as no error, even if it still holds old text. The null string
        // returned then compares equal to an empty one, so cases can simply expect "".
        return line->isVisible() ? line->text() : QString();
    }
    void typeName(const QString &text) const
    {
        auto *field = get<QLineEdit>(u"task-tag-create-field"_s);
        // Cleared first because key clicks add to what is already in the field.
        field->clear();
        QTest::keyClicks(field, text);
    }
    // A click on the box itself: the row is wider than its box and text.
    static void tick(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    void save() const { QTest::mouseClick(get<QPushButton>(u"task-tag-save-button"_s), Qt::LeftButton); }
    std::set<QString> savedSelection()
    {
        save();
        EXPECT_EQ(answers.size(), 1u);
        // A missing or cancelled answer becomes a marker that is no tag id. Returning an empty set
        // instead would make it look like a saved selection with nothing ticked.
        return answers.empty() || !answers[0] ? std::set<QString>{u"<nothing>"_s} : answers[0]->syncIds;
    }

    // Opens the merge choice of a group; the dialog it shows.
    QDialog *openMerge(const QString &normalized) const
    {
        // The click has to return while the choice is still open, since the test goes on to
        // operate that dialog itself.
        QTest::mouseClick(get<QPushButton>(u"task-tag-merge-"_s + normalized), Qt::LeftButton);
        auto *choice = dialog->findChild<QDialog *>(u"task-tag-merge-dialog"_s);
        EXPECT_TRUE(choice && QTest::qWaitForWindowExposed(choice));
        return choice;
    }

    testing::ComponentPage page;
    RecordingOperations recording;
    // Becomes null by itself once the dialog is deleted, so it can be tested after closing.
    QPointer<QDialog> dialog;
    // An answer without a value means the dialog was cancelled; an empty selection would be a
    // value with no ids.
    std::vector<std::optional<TaskTagSelection>> answers;
};

TEST(TaskTagSelector, GroupsByNormalisedNameAndReturnsTheTickedTags)
{
    SelectorWindow window;
    // "tag-gone" is selected but not in the list, as when a tag has been deleted since it was
    // chosen.
    window.open(someTags(), {u"tag-a"_s, u"tag-gone"_s});
    EXPECT_EQ(window.dialog->windowTitle(), u"Görev etiketleri"_s);
    EXPECT_FALSE(window.get<QLabel>(u"task-tag-empty"_s)->isVisible());
    // Groups are ordered by name, not sort order: Okuma has 0 and still follows Ev with 1. The two
    // copies tie at 2, so the id decides and tag-a comes before tag-b although the list has them
    // the other way round. A ticked copy does not replace the duplicate count in the subtitle.
    EXPECT_EQ(window.outline(), (std::vector<QString>{
                                    u"Ev | ev | ☐ Ev"_s,
                                    u"Okuma | okuma | ☐ Okuma"_s,
                                    u"Planlama | 2 kopya bulundu · planlama | [Birleştir] | ☑ Kopya 1: PLANLAMA"
                                    u" | ☐ Kopya 2: Planlama"_s,
                                }));
    EXPECT_EQ(window.get<QPushButton>(u"task-tag-save-button"_s)->text(), u"Uygula"_s);
    EXPECT_TRUE(window.get<QToolButton>(u"task-tag-create-button"_s)->isEnabled());
    EXPECT_EQ(window.get<QLineEdit>(u"task-tag-create-field"_s)->placeholderText(), u"Örn. Planlama"_s);
    EXPECT_TRUE(testing::saveScreenshot(*window.dialog, u"task-tag-selector-duplicates"_s));

    QWidget *reading = window.group(u"okuma"_s);
    auto *fold = reading->findChild<QToolButton *>(u"task-tag-heading-toggle"_s);
    EXPECT_TRUE(window.option(u"tag-z"_s)->isVisible()) << "every group opens expanded";
    QTest::mouseClick(fold, Qt::LeftButton);
    EXPECT_FALSE(window.option(u"tag-z"_s)->isVisible());
    QTest::mouseClick(fold, Qt::LeftButton);
    EXPECT_TRUE(window.option(u"tag-z"_s)->isVisible());

    SelectorWindow::tick(window.option(u"tag-c"_s));
    // tag-a started ticked, so this click unticks it and leaves tag-c as the one known selection.
    SelectorWindow::tick(window.option(u"tag-a"_s));
    EXPECT_EQ(window.outline().front(), u"Ev | Seçildi · ev | ☑ Ev"_s);
    EXPECT_EQ(window.savedSelection(), std::set<QString>{u"tag-c"_s}) << "the unknown id never comes back";
}

TEST(TaskTagSelector, BacksOutWithNothingAndShowsAnEmptyList)
{
    SelectorWindow window;
    // Both ways out run on the same window, so the second round also depends on open() clearing
    // away the first dialog and its answer.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Vazgeç");
        window.open({}, {u"tag-gone"_s});
        EXPECT_TRUE(window.get<QLabel>(u"task-tag-empty"_s)->isVisible());
        EXPECT_EQ(window.get<QLabel>(u"task-tag-empty"_s)->text(), u"Henüz etiket yok."_s);
        EXPECT_EQ(window.outline(), std::vector<QString>{});
        if (escape)
            QTest::keyClick(window.dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(window.get<QPushButton>(u"task-tag-cancel-button"_s), Qt::LeftButton);
        ASSERT_EQ(window.answers.size(), 1u);
        // Backing out must give no value at all, so that the caller can tell it from applying an
        // empty selection.
        EXPECT_FALSE(window.answers[0]);
    }
}

TEST(TaskTagSelector, CreatesATagAtOnceOrShowsWhyNot)
{
    enum class Press { enter, button };
    const struct {
        const char *name;
        const char *typed;
        Press press;
        std::function<std::optional<TaskTag>(const QString &)> answer; // none: the default tag is made
        // The names expected to reach the create operation, after trimming and joining of blanks.
        // Empty means the input is turned down before any call.
        std::vector<QString> calls;
        const char *error;
        std::vector<QString> outline;
        // The field is emptied after a success and keeps the typed text after a failure, so the
        // user can correct it.
        const char *fieldAfter;
    } cases[] = {
        {"blanks only", "   ", Press::enter, {}, {}, "Etiket adı boş olamaz.",
         {u"Ev | ev | ☐ Ev"_s}, "   "},
        {"inner runs of blanks are sent as one", "  Derin    calisma ", Press::button, {}, {u"Derin calisma"_s}, "",
         {u"Derin calisma | Seçildi · derin calisma | ☑ Derin calisma"_s, u"Ev | ev | ☐ Ev"_s}, ""},
        {"a new copy of a listed name makes a group of duplicates", "ev", Press::enter, {}, {u"ev"_s}, "",
         {u"Ev | 2 kopya bulundu · ev | [Birleştir] | ☐ Kopya 1: Ev | ☑ Kopya 2: ev"_s}, ""},
        {"no tag made", "Okuma", Press::enter, [](const QString &) { return std::optional<TaskTag>(); },
         {u"Okuma"_s}, "Etiket oluşturulamadı.", {u"Ev | ev | ☐ Ev"_s}, "Okuma"},
        {"a refusal shows its message without its prefix", "Okuma", Press::button,
         [](const QString &) -> std::optional<TaskTag> { throw StateError(u"Etiket kaydedilemedi."_s); },
         {u"Okuma"_s}, "Etiket kaydedilemedi.", {u"Ev | ev | ☐ Ev"_s}, "Okuma"},
        {"an argument error loses only its generic prefix", "Okuma", Press::enter,
         [](const QString &) -> std::optional<TaskTag> { throw ArgumentError(u"must not be blank"_s); },
         {u"Okuma"_s}, "must not be blank", {u"Ev | ev | ☐ Ev"_s}, "Okuma"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SelectorWindow window;
        if (c.answer)
            window.recording.createAnswer = c.answer;
        // Stays false when the operation is not called, which is what the blank name case expects.
        bool busyWhileRunning = false;
        // Runs inside the create call, when the new name is already recorded. The extra Return is
        // sent only while one call is recorded: if the dialog let it through, the count would
        // become 2, the recursion would stop there and the comparison of calls would fail.
        window.recording.during = [&] {
            auto *button = window.get<QToolButton>(u"task-tag-create-button"_s);
            busyWhileRunning = !button->isEnabled() && button->icon().isNull() && !window.error().size();
            // A second request while the first runs is ignored.
            if (window.recording.created.size() == 1)
                QTest::keyClick(window.get<QLineEdit>(u"task-tag-create-field"_s), Qt::Key_Return);
        };
        window.open({tag("tag-c", u"Ev"_s, 1)});
        window.typeName(QString::fromUtf8(c.typed));
        if (c.press == Press::enter)
            QTest::keyClick(window.get<QLineEdit>(u"task-tag-create-field"_s), Qt::Key_Return);
        else
            QTest::mouseClick(window.get<QToolButton>(u"task-tag-create-button"_s), Qt::LeftButton);
        EXPECT_EQ(window.recording.created, c.calls);
        EXPECT_EQ(busyWhileRunning, !c.calls.empty()) << "the button spins, disabled, while the tag is made";
        EXPECT_EQ(window.error(), QString::fromUtf8(c.error));
        EXPECT_EQ(window.outline(), c.outline);
        EXPECT_EQ(window.get<QLineEdit>(u"task-tag-create-field"_s)->text(), QString::fromUtf8(c.fieldAfter));
        EXPECT_TRUE(window.get<QToolButton>(u"task-tag-create-button"_s)->isEnabled());
        EXPECT_FALSE(window.get<QToolButton>(u"task-tag-create-button"_s)->icon().isNull());
        EXPECT_TRUE(window.dialog->isVisible()) << "a failure never closes the selector";
        window.dialog->reject();
    }
}

TEST(TaskTagSelector, ApplyWhileATagIsBeingMadeReturnsTheSelectionWithoutIt)
{
    SelectorWindow window;
    // Saves from inside the create call, so the dialog closes before the new tag is handed back.
    // The late result must neither join the answer nor cause a second one.
    window.recording.during = [&] { window.save(); };
    window.open({tag("tag-c", u"Ev"_s, 1)}, {u"tag-c"_s});
    window.typeName(u"Okuma"_s);
    QTest::keyClick(window.get<QLineEdit>(u"task-tag-create-field"_s), Qt::Key_Return);
    EXPECT_EQ(window.recording.created, std::vector<QString>{u"Okuma"_s}) << "the tag is made all the same";
    ASSERT_EQ(window.answers.size(), 1u);
    ASSERT_TRUE(window.answers[0]);
    EXPECT_EQ(window.answers[0]->syncIds, std::set<QString>{u"tag-c"_s});
    // Either state is accepted after closing: already deleted, which nulls the pointer, or merely
    // hidden.
    EXPECT_FALSE(window.dialog && window.dialog->isVisible());
}

TEST(TaskTagSelector, MergeChoiceNeedsASurvivorInSortOrder)
{
    SelectorWindow window;
    // Equal sort orders keep list order here: the choice has no further tie-break.
    window.open({tag("tag-b", u"Planlama"_s, 2), tag("tag-a", u"PLANLAMA"_s, 2), tag("tag-0", u"planlama"_s, 1)});
    QDialog *choice = window.openMerge(u"planlama"_s);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->windowTitle(), u"Aynı adlı etiketleri birleştir"_s);
    EXPECT_LE(choice->width(), 420);
    const QList<QRadioButton *> found = choice->findChildren<QRadioButton *>();
    std::vector<QRadioButton *> rows(found.begin(), found.end());
    std::sort(rows.begin(), rows.end(), [](QRadioButton *a, QRadioButton *b) { return a->y() < b->y(); });
    // Object name and label together tie each copy number to a tag id. tag-0 leads with sort order
    // 1; tag-b and tag-a tie at 2 and stay as listed, unlike in the selector's groups, where the
    // id breaks the tie.
    std::vector<QString> texts;
    for (QRadioButton *row : rows)
        texts.push_back(row->objectName() + u" "_s + row->text());
    EXPECT_EQ(texts, (std::vector<QString>{u"task-tag-survivor-tag-0 Kopya 1: planlama"_s,
                                           u"task-tag-survivor-tag-b Kopya 2: Planlama"_s,
                                           u"task-tag-survivor-tag-a Kopya 3: PLANLAMA"_s}));
    auto *confirm = choice->findChild<QPushButton *>(u"task-tag-confirm-merge-button"_s);
    EXPECT_EQ(confirm->text(), u"Birleştir"_s);
    // No survivor is chosen in advance, so confirming requires a deliberate pick.
    EXPECT_FALSE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(choice->isVisible()) << "nothing to merge into yet";
    SelectorWindow::tick(rows[1]);
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_TRUE(testing::saveScreenshot(*choice, u"task-tag-merge-dialog"_s));
    QTest::mouseClick(choice->findChild<QPushButton *>(u"task-tag-merge-cancel-button"_s), Qt::LeftButton);
    EXPECT_TRUE(window.recording.merged.empty()) << "Vazgeç merges nothing";
    EXPECT_EQ(window.outline().size(), 1u);
}

TEST(TaskTagSelector, MergesAGroupAtOnceAndMovesATickedCopyToTheSurvivor)
{
    const struct {
        const char *name;
        std::set<QString> selected;
        bool fails;
        std::vector<QString> outline;
        // The ids saved afterwards. Merging tag-a into tag-b turns {tag-a} into {tag-b}, while
        // {tag-c} lies outside the group and is kept.
        std::set<QString> saved;
    } cases[] = {
        {"a ticked copy is merged away", {u"tag-a"_s}, false,
         {u"Ev | ev | ☐ Ev"_s, u"Planlama | Seçildi · planlama | ☑ Planlama"_s}, {u"tag-b"_s}},
        {"a selection without a merged copy stays", {u"tag-c"_s}, false,
         {u"Ev | Seçildi · ev | ☑ Ev"_s, u"Planlama | planlama | ☐ Planlama"_s}, {u"tag-c"_s}},
        {"a failing merge changes nothing", {u"tag-a"_s}, true,
         {u"Ev | ev | ☐ Ev"_s,
          u"Planlama | 2 kopya bulundu · planlama | [Birleştir] | ☑ Kopya 1: PLANLAMA | ☐ Kopya 2: Planlama"_s},
         {u"tag-a"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SelectorWindow window;
        bool disabledWhileRunning = false;
        window.recording.during = [&] {
            // Looked up during the merge itself, because after a success the group has one copy
            // left and its merge button is gone.
            disabledWhileRunning = !window.get<QPushButton>(u"task-tag-merge-planlama"_s)->isEnabled();
        };
        if (c.fails)
            window.recording.mergeAnswer = [] { throw StateError(u"Etiketler birleştirilemedi."_s); };
        window.open({tag("tag-b", u"Planlama"_s, 2), tag("tag-a", u"PLANLAMA"_s, 2), tag("tag-c", u"Ev"_s, 1)},
                    c.selected);
        QDialog *choice = window.openMerge(u"planlama"_s);
        ASSERT_TRUE(choice);
        SelectorWindow::tick(choice->findChild<QRadioButton *>(u"task-tag-survivor-tag-b"_s));
        QTest::mouseClick(choice->findChild<QPushButton *>(u"task-tag-confirm-merge-button"_s), Qt::LeftButton);
        ASSERT_EQ(window.recording.merged.size(), 1u);
        EXPECT_EQ(window.recording.merged[0].first, u"tag-b"_s);
        // Only the other copies of the group are passed: the survivor tag-b is left out, and so is
        // tag-c, which has another name.
        EXPECT_EQ(window.recording.merged[0].second, std::set<QString>{u"tag-a"_s});
        EXPECT_TRUE(disabledWhileRunning) << "no second merge while one runs";
        // Merge failures appear in the same line as creation failures.
        EXPECT_EQ(window.error(), c.fails ? u"Etiketler birleştirilemedi."_s : QString());
        EXPECT_EQ(window.outline(), c.outline);
        if (c.fails) {
            // After a failure both copies remain, so the button must work again for another try.
            EXPECT_TRUE(window.get<QPushButton>(u"task-tag-merge-planlama"_s)->isEnabled());
            EXPECT_EQ(window.get<QLabel>(u"task-tag-create-error"_s)->palette().color(QPalette::WindowText),
                      OrvelTheme::light().error());
        }
        EXPECT_EQ(window.savedSelection(), c.saved);
    }
}

} // namespace task_tag_selector_test
} // namespace orvel
