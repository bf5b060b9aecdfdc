/*
 * Clicks through a note's links dialog in a shown window and checks where the click leads: a live
 * category opens its time entries over the note, a deleted one opens nothing and gives a message.
 * The fixture's constructor seeds the database, waits for the providers, links the note and shows
 * its page. Both tests then go through openTheCategoryFromTheLinks(), which runs the stale hook
 * between the listing and the click.
 */
#include "features/notes/note_document_route_host.h"

#include "data/planner_test_database.h"
#include "domain/repositories/notes_store_port.h"
#include "features/notes/links/note_links_dialog.h"
#include "features/notes/session/note_document_session.h"
#include "process_events_until.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/notes/notes_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "qstring_printing.h"
#include "scoped_environment_variable.h"
#include "services/close/manual_delay.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A note open in its route host at the root of a page stack, linked to the category "İş".
class NoteRouteHostLinksTest : public ::testing::Test {
protected:
    NoteRouteHostLinksTest()
    {
        // The sync id c1 is what the link and the open button's object name refer to; the row id
        // read next serves only the later UPDATE.
        files.execute(u"INSERT INTO categories (name, created_at, sync_id) VALUES ('İş', '2024-01-01T00:00:00.000Z', "
                      "'c1')"_s);
        category = files.value(u"SELECT last_insert_rowid()"_s).toInteger();
        // Both providers must hold a value before value() is read below, so events are processed
        // until they do.
        EXPECT_TRUE(testing::processEventsUntil([&] {
            return container.read(notesBindingProvider).hasValue() && container.read(categoriesProvider).hasValue();
        }));
        const NotesStoreSession binding = container.read(notesBindingProvider).value();
        const auto store = container.read(notesStoreProvider);
        const NoteDocument note = store->createDocument(
            binding,
            TextDocumentContent({TextDocumentColumn(
                u"col-1"_s, 1.0,
                {TextDocumentBlock(u"blk-1"_s, 0, u"Toplantı"_s, TextDocumentBlockType::paragraph, false,
                                   Instant::utc(2024, 3, 1))})}),
            std::nullopt, u"Plan"_s);
        store->applyLinkChanges(binding, NoteLinkChanges({{NoteLinkKind::category, u"c1"_s}}, {}), note.summary);
        host = new NoteDocumentRouteHost(container, note.summary.id());
        auto *layout = new QVBoxLayout(&window);
        // With the host as the root page, canPop() stays false until something is pushed over the
        // note.
        layout->addWidget(stack = new WorkspacePageStack(host));
        SnackBarOverlay::install(&window, delay.delay());
        window.resize(1100, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The helper below dereferences host->page(), so construction ends only once the page and
        // its session exist.
        EXPECT_TRUE(testing::processEventsUntil([&] { return host->page() && host->page()->session(); }));
    }
    // Opens the links dialog and presses the open button of the category.
    void openTheCategoryFromTheLinks()
    {
        QTest::mouseClick(host->page()->findChild<QPushButton *>(u"note-document-links"_s), Qt::LeftButton);
        QToolButton *open = nullptr;
        // The dialog and its button are looked up again on each poll, because neither need exist
        // right after the click.
        ASSERT_TRUE(testing::processEventsUntil([&] {
            auto *dialog = window.findChild<NoteLinksDialog *>();
            open = dialog ? dialog->findChild<QToolButton *>(u"note-links-open-category-c1"_s) : nullptr;
            return open && open->isVisible();
        }));
        // The button is visible by now, so a record deleted here was still live when the dialog
        // listed it.
        if (stale)
            stale();
        QTest::mouseClick(open, Qt::LeftButton);
    }
    // A hidden label counts as absent, so a result other than null means the page is really on
    // screen.
    QLabel *categoryTitle() const
    {
        auto *title = window.findChild<QLabel *>(u"category-time-title"_s);
        return title && title->isVisible() ? title : nullptr;
    }

    // Members are destroyed in reverse order, so the window and the widgets in it go before the
    // delay, the container and the database they use.
    testing::ScopedEnvironmentVariable network{"ORVEL_DISABLE_NETWORK", QByteArray("1")};
    testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    testing::ManualDelay delay;
    qint64 category = 0;
    QWidget window;
    WorkspacePageStack *stack = nullptr;
    NoteDocumentRouteHost *host = nullptr;
    std::function<void()> stale;
};

TEST_F(NoteRouteHostLinksTest, ALinkedCategoryOpensItsTimeEntriesOverTheNote)
{
    openTheCategoryFromTheLinks();
    ASSERT_TRUE(testing::processEventsUntil([&] { return categoryTitle() != nullptr; }));
    EXPECT_EQ(categoryTitle()->text(), u"İş · Süre kayıtları"_s);
    EXPECT_TRUE(stack->canPop());
}

// A record deleted while the dialog listed it opens nothing, and the user is told why.
TEST_F(NoteRouteHostLinksTest, AStaleLinkTargetOpensNothingAndSaysWhy)
{
    // The row stays and is only flagged as deleted.
    stale = [this] { files.execute(u"UPDATE categories SET is_deleted = 1 WHERE id = ?"_s, {category}); };
    openTheCategoryFromTheLinks();
    // Waiting for the message first gives the two negative checks below their meaning: by then the
    // click has been handled.
    EXPECT_TRUE(testing::processEventsUntil([&] {
        return SnackBarOverlay::of(&window).currentMessage() == u"Bağlantılı kayıt bulunamadı veya silinmiş."_s;
    }));
    EXPECT_FALSE(categoryTitle());
    EXPECT_FALSE(stack->canPop());
}

} // namespace
} // namespace orvel
