/*
 * Checks the way from a category's time entries to the notes linked to it: order, paging, dates,
 * the trash, and the disabled and empty states. A small harness wraps the page's own and writes
 * notes through the real store, then adjusts the database directly where a test needs a fixed sync
 * id or change time. Notes are linked by the category's sync id, so a category has to be made
 * through this wrapper before notes are linked to it.
 */
#include "categories_page_fixture.h"

#include "domain/repositories/notes_store_port.h"
#include "features/categories/category_time_entries_page.h"
#include "providers/notes/notes_providers.h"
#include "ui/widgets/widget_screenshot.h"

#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel::categories_page_fixture {
namespace {

// The categories page with notes linked to one of its categories.
struct RelatedNotesHarness {
    CategoriesPageHarness harness;

    NotesStoreSession binding()
    {
        // The binding arrives asynchronously, and the store calls below need it.
        EXPECT_TRUE(testing::waitUntil([&] { return harness.container->read(notesBindingProvider).hasValue(); }));
        return harness.container->read(notesBindingProvider).value();
    }
    std::shared_ptr<NotesStorePort> store() { return harness.container->read(notesStoreProvider); }
    // A category with a sync id of its own.
    qint64 category(const QString &name)
    {
        const qint64 id = harness.category(name);
        // COALESCE keeps a sync id that is already there; otherwise the category with id 7 gets
        // "sync-7".
        harness.files.execute(u"UPDATE categories SET sync_id = COALESCE(sync_id, ?) WHERE id = ?"_s,
                              {u"sync-"_s + QString::number(id), id});
        return id;
    }
    QString syncIdOf(qint64 categoryId)
    {
        return harness.files.value(u"SELECT sync_id FROM categories WHERE id = ?"_s, {categoryId}).toText();
    }
    // A note linked to the category, last changed at `changed` (UTC).
    NoteDocument linkedNote(const QString &title, qint64 categoryId, const QDateTime &changed)
    {
        const NotesStoreSession bound = binding();
        // The column id comes from the title, "Not 3" giving "col-not3", so titles should differ
        // within a test.
        const NoteDocument note = store()->createDocument(
            bound, TextDocumentContent({TextDocumentColumn(u"col-"_s + title.toLower().remove(u' '), 1.0, {})}),
            std::nullopt, title);
        store()->applyLinkChanges(bound, NoteLinkChanges({{NoteLinkKind::category, syncIdOf(categoryId)}}, {}),
                                  note.summary);
        // Runs after both store calls so that the chosen time replaces whatever they left in the
        // column.
        harness.files.execute(u"UPDATE note_documents SET updated_at = ? WHERE id = ?"_s,
                              {changed.toString(Qt::ISODateWithMs), note.summary.id()});
        // This is the note as it was created; its summary reflects neither the link nor the new
        // date.
        return note;
    }
    QListWidget *list() const { return harness.find<QListWidget>(u"related-notes-list"_s); }
    QStringList rows() const
    {
        QStringList texts;
        // Without an open notes page the result is empty, which lets the tests poll this while the
        // page loads.
        if (QListWidget *shown = list())
            for (int i = 0; i < shown->count(); ++i)
                texts << shown->item(i)->text();
        return texts;
    }
};

// "İlgili notlar" on a category's time entries opens the live notes linked to it, newest change
// first, 30 at a time, each with the local day of its last change.
TEST(CategoryRelatedNotes, TheCategoryPageOpensItsLinkedNotesThirtyAtATimeDatedInTheLocalDay)
{
    RelatedNotesHarness h;
    const qint64 work = h.category(u"İş"_s);
    const QDateTime base(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    // "Not 0" is the newest of these and "Not 29" the oldest, 29 hours earlier, at 04:00 UTC on 29
    // February.
    for (int i = 0; i < 30; ++i)
        h.linkedNote(u"Not "_s + QString::number(i), work, base.addSecs(-3600 * i));
    // The newest, changed late in a UTC evening, when the local day may already be the next one.
    const QDateTime late(QDate(2024, 3, 4), QTime(23, 30), Qt::UTC);
    // In a UTC+3 zone 23:30 on 4 March is already 02:30 on 5 March, so a date taken from UTC would
    // be a day off there.
    h.linkedNote(u"Gece notu"_s, work, late);
    // A minute newer than "Gece notu", so it would head the list if trashed notes were let in.
    const NoteDocument trashed = h.linkedNote(u"Çöpteki"_s, work, late.addSecs(60));
    // Opened again because the summary from linkedNote predates the link and the date change.
    h.store()->setTrashed(h.binding(), h.store()->open(h.binding(), trashed.summary.id()).summary, true);
    h.harness.start();

    h.harness.click(u"category-time-entries-%1"_s.arg(work));
    QToolButton *open = nullptr;
    // The button can exist before it is enabled, so each poll looks it up afresh and waits for
    // both.
    ASSERT_TRUE(testing::waitUntil([&] {
        open = h.harness.find<QToolButton>(u"related-notes-open"_s);
        return open && open->isEnabled();
    }));
    QTest::mouseClick(open, Qt::LeftButton);
    // 31 live notes are linked, so the first page holds "Gece notu" and "Not 0" to "Not 28".
    ASSERT_TRUE(testing::waitUntil([&] { return h.rows().size() == 30; }));
    EXPECT_EQ(h.harness.find<QLabel>(u"related-notes-title"_s)->text(), u"İş · İlgili notlar"_s);
    EXPECT_EQ(h.rows().first(), u"Gece notu\nDüzenlendi "_s + late.toLocalTime().date().toString(u"dd.MM.yyyy"_s));
    EXPECT_FALSE(h.rows().join(u'\n').contains(u"Çöpteki"_s)) << "a note in the trash is not listed";
    QPushButton *more = h.harness.find<QPushButton>(u"related-notes-more"_s);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text(), u"Daha fazla not"_s);
    EXPECT_TRUE(testing::saveScreenshot(*h.harness.window, u"related_notes_page"_s));

    QTest::mouseClick(more, Qt::LeftButton);
    // The second page appends the one note left, and with nothing more to load the button goes
    // away.
    ASSERT_TRUE(testing::waitUntil([&] { return h.rows().size() == 31; }));
    EXPECT_EQ(h.rows().last(), u"Not 29\nDüzenlendi "_s + base.addSecs(-3600 * 29).toLocalTime().date().toString(u"dd.MM.yyyy"_s));
    EXPECT_FALSE(h.harness.find<QPushButton>(u"related-notes-more"_s));
}

// A category page without a stored record shows the button, disabled; a category without linked
// notes says so.
TEST(CategoryRelatedNotes, ARecordWithoutIdCannotOpenAndOneWithoutNotesSaysSo)
{
    RelatedNotesHarness h;
    const qint64 home = h.category(u"Ev"_s);
    // Waits for the notes to be ready, so that the disabled button below is not merely one still
    // loading.
    h.binding();
    h.harness.start();
    // Only the name is set, so this category has no id; the page is built directly because no card
    // in the list could lead to it.
    auto *missing = new CategoryTimeEntriesPage(*h.harness.container, Category(CategoryFields{.name = u"Silinen"_s}));
    std::unique_ptr<QWidget> alone = testing::showInWindow(missing, QSize(900, 600));
    testing::settle();
    QToolButton *disabled = alone->findChild<QToolButton *>(u"related-notes-open"_s);
    ASSERT_TRUE(disabled);
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_EQ(disabled->toolTip(), u"İlgili notlar"_s);
    alone.reset();

    h.harness.click(u"category-time-entries-%1"_s.arg(home));
    QToolButton *open = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        open = h.harness.find<QToolButton>(u"related-notes-open"_s);
        return open && open->isEnabled();
    }));
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(testing::waitUntil([&] { return h.harness.find(u"related-notes-empty"_s) != nullptr; }))
        << "Bu kayıtla ilişkili not yok.";
}

} // namespace
} // namespace orvel::categories_page_fixture
