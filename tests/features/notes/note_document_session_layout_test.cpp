/*
 * Changes a session's column count and column weights and checks which changes are stored at once,
 * which wait for quiet and which are refused with the stored note left alone. The tests read the
 * note's tables with SQL, so the session's own answers are held against what the database has.
 * When columns are removed, setColumnCount() hands the caller a disposer, to be run once no view
 * shows them.
 */
#include "features/notes/note_session_fixture.h"

#include "core/utils/json.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvel::testing::errorMessageOf;

namespace orvel {
namespace {

class NoteSessionLayoutTest : public testing::NoteSessionTest {
protected:
    Json storedColumns(const NoteDocument &document)
    {
        return Json::parse(db.value(u"SELECT columns_json FROM note_documents WHERE id = ?"_s, {document.summary.id()})
                               .toText()
                               .toStdString());
    }
    // Joining the JSON and the revision lets one string comparison notice a change in either,
    // including a save that rewrote the same columns.
    QString storedRow(const NoteDocument &document)
    {
        const auto rows = db.query(u"SELECT revision, columns_json FROM note_documents WHERE id = ?"_s,
                                   {document.summary.id()});
        return rows.at(0).text(u"columns_json"_s) + QString::number(rows.at(0).value(u"revision"_s).toInteger());
    }
    // Blocks have a table of their own, so an empty column shows up in columns_json but adds
    // nothing here.
    qint64 blockCount(const NoteDocument &document)
    {
        return db.count(u"SELECT COUNT(*) FROM note_blocks WHERE document_id = ?"_s, {document.summary.id()});
    }
};

TEST_F(NoteSessionLayoutTest, GrowingAppendsEmptyColumnsOfWeightOneAndSavesThem)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Sol"_s)}, {}}));
    auto session = openSession(note);
    // These weights are still waiting for their delayed save when the count changes; the stored
    // 2.0 below shows that growing writes them along.
    session->setWeights({2.0, 3.0});
    // The callback is for columns taken away, so growing must not call it.
    bool handedOut = false;
    EXPECT_TRUE(session->setColumnCount(4, [&](auto) { handedOut = true; }));
    EXPECT_FALSE(handedOut);
    EXPECT_EQ(session->weights(), (QList<double>{2.0, 3.0, 1.0, 1.0}));

    const Json stored = storedColumns(note);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0]["weight"], 2.0);
    EXPECT_EQ(stored[2]["weight"], 1.0);
    EXPECT_EQ(stored[3]["weight"], 1.0);
    EXPECT_EQ(blockCount(note), 1) << "the new columns hold no blocks";
    EXPECT_EQ(session->storedDocument().content.columns().size(), 4);
    // The delay was never advanced, so the new layout was saved by the call itself.
    EXPECT_FALSE(session->hasUnsavedChanges());
}

TEST_F(NoteSessionLayoutTest, AFilledColumnIsNeverRemovedWhileAnUntouchedOneIs)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Bir"_s)}, {}, {}}));
    auto session = openSession(note);
    EditorDocumentController &third = session->paneAt(2).document();
    third.replaceSelection(u"Metin"_s);
    // The third column's text has to be stored before the row is noted, so that the comparison
    // below is about the refused change alone.
    ASSERT_TRUE(session->flush());
    const QString before = storedRow(note);

    EXPECT_FALSE(session->setColumnCount(2));
    EXPECT_EQ(session->errorMessage(), u"Dolu sütunlar kaldırılamaz. Önce içeriği istediğiniz sütuna taşıyın; "
                                       u"metinler otomatik silinmez veya birleştirilmez."_s);
    EXPECT_EQ(storedRow(note), before);
    EXPECT_EQ(session->columns().size(), 3);

    // A column that shows only its untouched blank row counts as empty.
    const NoteDocument other = createNote(columns({{paragraph(u"o1"_s, u"Bir"_s)}, {}, {}}));
    auto fresh = openSession(other);
    // Asking for the pane opens the column and gives its editor a blank row. Both references are
    // read again after the removal, so the objects must outlive it.
    NoteEditingPane &removedPane = fresh->paneAt(2);
    EditorDocumentController &removedController = removedPane.document();
    NoteDocumentSession::RemovedColumnsDisposer disposer;
    EXPECT_TRUE(fresh->setColumnCount(2, [&](NoteDocumentSession::RemovedColumnsDisposer d) { disposer = d; }));
    EXPECT_EQ(storedColumns(other).size(), 2u);
    EXPECT_EQ(fresh->errorMessage(), std::nullopt);
    // The third column was the only one opened, so removing it takes the count from 1 to 0.
    EXPECT_EQ(fresh->openedColumnCount(), 0);
    ASSERT_TRUE(disposer);
    EXPECT_FALSE(removedController.isDisposed()) << "a view may still show it until the disposer runs";
    disposer();
    EXPECT_TRUE(removedController.isDisposed());
    EXPECT_TRUE(removedPane.isDisposed());
}

TEST_F(NoteSessionLayoutTest, ACountOutsideTheRangeOrTheSameCountChangesNothing)
{
    const NoteDocument note = createNote(columns({{}, {}}));
    auto session = openSession(note);
    // 30841 must stay above maxColumnCount: it is expected to fail the range check, while
    // maxColumnCount itself passes that check below and is refused for size with another message.
    for (const int count : {0, -1, 30841}) {
        SCOPED_TRACE(count);
        EXPECT_FALSE(session->setColumnCount(count));
        EXPECT_EQ(session->errorMessage(), u"Sütun sayısı geçersiz veya notun 1 MiB sınırını aşıyor."_s);
    }
    // Asking for the present count succeeds without a save, so the revision stays at 1.
    EXPECT_TRUE(session->setColumnCount(2));
    EXPECT_EQ(storedRevision(note), 1);

    // Within the count's range, but the note's sync form would pass 1 MiB.
    EXPECT_FALSE(session->setColumnCount(NoteDocumentSession::maxColumnCount));
    EXPECT_EQ(session->errorMessage(), u"Bu düzen notun 1 MiB sınırını aşıyor. Metin korunuyor."_s);
    EXPECT_EQ(session->columns().size(), 2);
    EXPECT_EQ(storedColumns(note).size(), 2u);
    // A refused layout is not staged either; no draft row is left behind.
    EXPECT_TRUE(draftRows().empty());
}

TEST_F(NoteSessionLayoutTest, ANewerStoredVersionFoundBeforeTheChangeIsAConflict)
{
    const NoteDocument note = createNote(columns({{}}));
    auto session = openSession(note);
    // A second store on the same database acts as the other writer. The session is not told, so
    // setColumnCount() has to find the newer version itself.
    SqliteNotesStore elsewhere(db.database(), clock);
    elsewhere.saveContent(elsewhere.bind(), note.summary, columns({{paragraph(u"x"_s, u"Onların"_s)}}));
    EXPECT_FALSE(session->setColumnCount(2));
    EXPECT_TRUE(session->hasConflict());
    EXPECT_EQ(session->columns().size(), 1);
    EXPECT_EQ(storedColumns(note).size(), 1u);
}

TEST_F(NoteSessionLayoutTest, WeightsMustBeFiniteAndPositiveAndAChangeIsSavedAfterQuiet)
{
    const NoteDocument note = createNote(columns({{}, {}}));
    auto session = openSession(note);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // For a note of two columns these are a zero, a NaN, an infinity, one weight too few and one
    // too many. A plain test for values of zero or less would let NaN and infinity through.
    for (const QList<double> &weights :
         {QList<double>{1, 0}, QList<double>{1, nan}, QList<double>{1, infinity}, QList<double>{1}, {1, 2, 3}}) {
        EXPECT_EQ(errorMessageOf<ArgumentError>([&] { session->setWeights(weights); }),
                  u"Not sütun genişlikleri geçersiz."_s);
    }
    session->setWeights({1.0, 1.0});
    EXPECT_FALSE(session->hasUnsavedChanges()) << "equal weights change nothing";

    session->setWeights({1.0, 2.5});
    EXPECT_TRUE(session->hasUnsavedChanges());
    // 500 ms falls short of the 550 ms quiet period; the next 100 ms go past it.
    delay.advance(500ms);
    EXPECT_EQ(storedRevision(note), 1);
    delay.advance(100ms);
    EXPECT_EQ(storedRevision(note), 2);
    EXPECT_EQ(storedColumns(note)[1]["weight"], 2.5);
}

} // namespace
} // namespace orvel
