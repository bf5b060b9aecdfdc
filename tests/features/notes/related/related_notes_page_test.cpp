/*
 * Drives the page of notes linked to one category through the program's own store, with network
 * access disabled by an environment variable. The fixture inserts the category, waits for the
 * notes binding and lets a test create linked notes before it builds the page. Tests read the page
 * back through its list and its scope label, and change data behind it through the store, the
 * database and the providers. The page follows such changes through the event loop, so the
 * expectations after them poll instead of looking once.
 */
#include "features/notes/related/related_notes_page.h"

#include "data/planner_test_database.h"
#include "domain/repositories/notes_store_port.h"
#include "process_events_until.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/notes/notes_providers.h"
#include "qstring_printing.h"
#include "scoped_environment_variable.h"
#include "ui/widgets/page_window.h"

#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The related notes of one category over a real file and the program's notes providers.
class RelatedNotesPageTest : public ::testing::Test {
protected:
    RelatedNotesPageTest()
    {
        files.execute(u"INSERT INTO categories (name, created_at, sync_id) VALUES ('İş', '2024-01-01T00:00:00.000Z', "
                      "'c1')"_s);
        // binding() takes the provider's value without asking whether there is one, so events are
        // processed here until it has resolved.
        EXPECT_TRUE(testing::processEventsUntil([&] { return container.read(notesBindingProvider).hasValue(); }));
    }
    NotesStoreSession binding() const { return container.read(notesBindingProvider).value(); }
    std::shared_ptr<NotesStorePort> store() const { return container.read(notesStoreProvider); }
    NoteDocument linkedNote(const QString &title)
    {
        // The counter is raised before it is used, so the first note gets the column id col-1 and
        // the second col-2.
        const NoteDocument note = store()->createDocument(
            binding(), TextDocumentContent({TextDocumentColumn(u"col-"_s + QString::number(++notes), 1.0, {})}),
            std::nullopt, title);
        store()->applyLinkChanges(binding(), NoteLinkChanges({target}, {}), note.summary);
        return note;
    }
    void show()
    {
        page = new RelatedNotesPage(container, store(), binding(), target, u"İş"_s);
        window = testing::showInWindow(page, QSize(800, 600));
    }
    // Takes the first line of each row's text. A list hidden within the page reads as no titles,
    // whatever rows it still holds.
    QStringList titles() const
    {
        QStringList shown;
        auto *list = page->findChild<QListWidget *>(u"related-notes-list"_s);
        if (list->isVisibleTo(page))
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text().section(u'\n', 0, 0);
        return shown;
    }
    QString scope() const
    {
        auto *label = page->findChild<QLabel *>(u"related-notes-scope"_s);
        return label->isVisibleTo(page) ? label->text() : QString();
    }

    // Declared first, so the variable is set before the database and the container are built and
    // outlives both.
    testing::ScopedEnvironmentVariable network{"ORVEL_DISABLE_NETWORK", QByteArray("1")};
    testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    NoteLinkTarget target{NoteLinkKind::category, u"c1"_s};
    int notes = 0;
    // Destroyed before the container and the database, which are declared above it, so the page
    // never outlives the providers it was built with.
    std::unique_ptr<QWidget> window;
    RelatedNotesPage *page = nullptr;
};

// A note changed elsewhere moves to the top once the notes data revision rises.
TEST_F(RelatedNotesPageTest, ANoteChangedElsewhereMovesToTheTopWhenTheNotesDataChange)
{
    const NoteDocument first = linkedNote(u"Birinci"_s);
    linkedNote(u"İkinci"_s);
    show();
    EXPECT_EQ(titles(), (QStringList{u"İkinci"_s, u"Birinci"_s}));
    EXPECT_EQ(RelatedNotesPage::routeKey(target), u"notes-linked:category:c1"_s);
    // linkedNote returned the document as it was before its link was applied, so the note is
    // opened again and the update starts from the stored summary.
    store()->updateMetadata(binding(), store()->open(binding(), first.summary.id()).summary, std::nullopt,
                            u"Birinci, yeni adıyla"_s);
    container.ref().bump(notesDataRevisionProvider);
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return titles() == QStringList{u"Birinci, yeni adıyla"_s, u"İkinci"_s}; }))
        << titles().join(u", "_s).toStdString();
}

// Once the notes are bound to another account the page only says so.
TEST_F(RelatedNotesPageTest, AnotherAccountLeavesOnlyTheScopeMessage)
{
    linkedNote(u"Birinci"_s);
    show();
    // One title has to be there first, or the empty list at the end would prove nothing.
    ASSERT_EQ(titles().size(), 1);
    files.bindAccount(u"account-b"_s);
    // The provider has already resolved for the earlier account, so it is invalidated to resolve
    // again. The page was handed the earlier session when it was built.
    container.invalidate(notesBindingProvider);
    EXPECT_TRUE(testing::processEventsUntil([&] { return container.read(notesBindingProvider).hasValue(); }));
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return scope() == u"Not çalışma alanı değişti. Sayfayı yeniden açın."_s; }));
    EXPECT_TRUE(titles().isEmpty());
}

} // namespace
} // namespace orvel
