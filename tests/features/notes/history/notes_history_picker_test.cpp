/*
 * Opens the notes history picker over a shown window and checks the rows it lists and the choice
 * it hands back. Each test makes a note with savedTimes(), passes it to open(), then reads the
 * list through rows() and acts on it through click(). The picker talks back through two lambdas
 * over fixture members: one reads `available`, the other stores the choice in `answer`. open() has
 * to run first, since rows() and click() go through `picker`.
 */
#include "features/notes/history/notes_history_picker.h"

#include "../note_session_fixture.h"
#include "qstring_printing.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class NotesHistoryPickerTest : public testing::NoteSessionTest {
protected:
    // A note saved `saves` times after it was made: one kept revision per save.
    NoteDocument savedTimes(int saves)
    {
        // This first text is what revision 1 keeps. Save i writes "Metin i+1", so revision 2 holds
        // "Metin 2", and after three saves the live text is "Metin 4".
        NoteDocument note = createNote(columns({{paragraph(u"p1"_s, u"Sürüm 1"_s)}}));
        for (int i = 1; i <= saves; ++i)
            note = store.saveContent(binding, note.summary,
                                     columns({{paragraph(u"p1"_s, u"Metin %1"_s.arg(i + 1))}}));
        return note;
    }
    void open(const NoteDocument &note)
    {
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        picker = showNotesHistoryPicker(&window, shared, binding, note.summary.id(), [this] { return available; },
                                        [this](std::optional<NotesHistoryChoice> choice) { answer = choice; });
        QApplication::processEvents();
    }
    QStringList rows() const
    {
        QStringList result;
        auto *list = picker->findChild<QListWidget *>(u"notes-history-list"_s);
        for (int i = 0; i < list->count(); ++i)
            result.push_back(list->item(i)->text().section(u'\n', 0, 0));
        return result;
    }
    void click(const QString &firstLine)
    {
        auto *list = picker->findChild<QListWidget *>(u"notes-history-list"_s);
        // Emits the list's signal directly instead of moving a mouse. It returns at once because
        // the click can change the rows, as "Daha eski sürümler" does, and the loop must not go on
        // over them.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().section(u'\n', 0, 0) == firstLine)
                return list->itemClicked(list->item(i));
        ADD_FAILURE() << "no row " << firstLine.toStdString();
    }

    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    // Shares the fixture's store without owning it: the owner part is an empty pointer, so
    // releasing the last copy never deletes `store`.
    std::shared_ptr<NotesStorePort> shared{std::shared_ptr<void>(), &store};
    QWidget window;
    QPointer<NotesHistoryPicker> picker;
    bool available = true;
    std::optional<NotesHistoryChoice> answer;
};

TEST_F(NotesHistoryPickerTest, ThreeSavesListThreeRevisionsNewestFirstAndAPickIsTheAnswer)
{
    const NoteDocument note = savedTimes(3);
    open(note);
    EXPECT_EQ(rows(), (QStringList{u"Kurtarma taslakları"_s, u"Önceki sürümler"_s, u"Sürüm 3"_s, u"Sürüm 2"_s,
                                   u"Sürüm 1"_s}));
    EXPECT_TRUE(picker->findChild<QListWidget *>(u"notes-history-list"_s)
                    ->findItems(u"Önceki kayıt · 04.03.2024 "_s, Qt::MatchContains)
                    .size() == 3);
    EXPECT_TRUE(testing::saveScreenshotWith(window, *picker, u"notes_history_picker"_s));
    click(u"Sürüm 2"_s);
    QApplication::processEvents();
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<NoteRevisionSummary>(*answer));
    const NoteRevisionSummary chosen = std::get<NoteRevisionSummary>(*answer);
    EXPECT_EQ(chosen.sourceRevision, 2);
    EXPECT_EQ(store.readRevision(binding, note.summary.id(), chosen.id).content.plainText(), u"Metin 2"_s);
}

TEST_F(NotesHistoryPickerTest, ThirtyOneRevisionsShowThirtyAndTheRestOnDemand)
{
    open(savedTimes(31));
    QStringList shown = rows();
    // The pattern leaves out the headings and the "Daha eski sürümler" row, so only revisions
    // count: 31 down to 2 make thirty.
    EXPECT_EQ(shown.filter(QRegularExpression(u"^Sürüm \\d+$"_s)).size(), 30);
    EXPECT_EQ(shown.back(), u"Daha eski sürümler"_s);
    EXPECT_FALSE(shown.contains(u"Sürüm 1"_s));
    click(u"Daha eski sürümler"_s);
    shown = rows();
    EXPECT_EQ(shown.filter(QRegularExpression(u"^Sürüm \\d+$"_s)).size(), 31);
    EXPECT_EQ(shown.back(), u"Sürüm 1"_s);
}

TEST_F(NotesHistoryPickerTest, EmptyHistorySaysSoAndAnUnavailableNoteShowsOnlyTheNotice)
{
    open(savedTimes(0));
    EXPECT_EQ(rows().back(), u"Henüz önceki sürüm veya kurtarma taslağı yok."_s);
    // The flag changes before the signal, because the picker's only view of it is the lambda given
    // in open().
    available = false;
    picker->availabilityChanged();
    EXPECT_TRUE(picker->findChild<QWidget *>(u"notes-history-unavailable"_s)->isVisible());
    EXPECT_FALSE(picker->findChild<QPushButton *>(u"notes-history-close"_s)->isEnabled());
}

} // namespace
} // namespace orvel
