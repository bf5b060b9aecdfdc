/*
 * Drives typed text from a column's editing session through the column document and the creator
 * commands into a test database, then reads back the task rows, the layout JSON and the status
 * text. A save has two halves: the column's rows go in first, and the layout that assigns blocks
 * to columns follows through a separate store. One test fails the second half on purpose to hold
 * the two apart. Time moves by advancing a manual delay, so the autosave and the layout retry run
 * inside that call.
 */
#include "application/creator/creator_commands.h"
#include "application/creator/recording_creator_invalidators.h"
#include "core/errors/errors.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_creator_repository.h"
#include "data/repositories/sqlite_creator_workspace_store.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_workspace_sessions.h"
#include "editor/session/document_session_status.h"
#include "qstring_printing.h"
#include "services/close/manual_delay.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

Instant fixedClock() { return Instant::utc(2024, 5, 6, 9, 30); }

// An idea whose stored document has "Giriş" in column 0 of a two-column layout, opened as the
// workspace opens it: the column document over the stored layout, saving through the command
// with table changes allowed, and the pool writing the layout after every column save.
class SaveRoad : public ::testing::Test {
protected:
    SaveRoad()
    {
        files.bindAccount();
        files.execute(u"INSERT INTO creator_content_ideas (title, status, created_at) "
                      "VALUES ('Video', 'idea', '2024-02-01T09:00:00.000Z')"_s);
        // The table holds a single idea, so the one number this query gives is its id, not a
        // count.
        idea = files.count(u"SELECT id FROM creator_content_ideas"_s);
        const auto stored = commands.replaceIdeaDocument(idea, {{.title = u"Giriş"_s, .createdAt = fixedClock()}}, {});
        EXPECT_TRUE(stored.isSuccess());
        store.write(layoutKey(), Json{{"count", 2}, {"weights", {1, 1}}}, std::nullopt);
        open();
    }

    QString layoutKey() const { return u"layout:"_s + QString::number(idea); }

    void open()
    {
        const CreatorIdeaDetail detail = repository.loadIdeaDetail(idea);
        auto document = std::make_unique<CreatorColumnDocument>(
            store.read(layoutKey()),
            [this](const QList<CreatorIdeaDocumentBlock> &blocks, const QList<CreatorIdeaTask> &expected) {
                const auto result = commands.replaceIdeaDocument(idea, blocks, expected, true);
                // The command reports a refusal in its result; throwing here turns it into an
                // exception, so a failed save cannot pass for a stored one.
                if (!result.isSuccess())
                    throw StateError(result.failure()->message);
                return result.value();
            },
            QList<CreatorIdeaTask>(detail.tasks.begin(), detail.tasks.end()));
        // The document moves into the pool below, so its address is taken first; the pointer must
        // not be used once sessions is gone.
        columns = document.get();
        sessions = std::make_unique<CreatorWorkspaceSessions>(
            [this]() -> CreatorLayoutStore {
                // A good write is done before this returns, and the function handed back then does
                // nothing. For a failed write, calling that function is what throws.
                return [this](const Json &layout) -> std::function<void()> {
                    if (failLayoutWrites > 0) {
                        --failLayoutWrites;
                        return [] { throw StateError(u"Düzen kaydedilemedi."_s); };
                    }
                    Json value = layout;
                    value["weights"] = Json::array({1, 1});
                    store.write(layoutKey(), value, store.read(layoutKey()));
                    return [] {};
                };
            },
            std::move(document), [](int, CreatorNativeDocumentSession &) {}, delays.delay(), fixedClock);
    }

    void typeAtEnd(EditorDocumentController &controller, const QString &text)
    {
        controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
        controller.replaceSelection(text);
    }

    // The stored layout's column of a block, by the block's sync id; -1 when it has none.
    qint64 storedColumnOf(const QString &syncId)
    {
        const Json stored = parseJson(files.value(u"SELECT document_json FROM creator_workspace_documents"_s).toText());
        const auto found = stored["assignments"].find(jsonString(syncId));
        return found == stored["assignments"].end() ? -1 : found->get<qint64>();
    }
    qint64 outboxRows() { return files.count(u"SELECT COUNT(*) FROM sync_outbox"_s); }

    // Order matters: the database comes first because the repository and the store are built on
    // it, and sessions comes last so that it is destroyed first, while the delay and the members
    // its callbacks reach still exist.
    testing::PlannerTestDatabase files;
    SqliteCreatorRepository repository{files.database(), fixedClock};
    testing::RecordingCreatorInvalidator invalidator;
    CreatorCommands commands{repository, invalidator};
    SqliteCreatorWorkspaceStore store{files.database(), fixedClock};
    testing::ManualDelay delays;
    qint64 idea = 0;
    // Counts down once per refused layout write: with 1, the first write fails and the next
    // reaches the store.
    int failLayoutWrites = 0;
    CreatorColumnDocument *columns = nullptr;
    std::unique_ptr<CreatorWorkspaceSessions> sessions;
};

TEST_F(SaveRoad, TypingInTheSecondColumnStoresTheBlockAndItsColumn550MsLater)
{
    CreatorNativeDocumentSession &second = sessions->at(1);
    typeAtEnd(second.document(), u"Merhaba"_s);
    EXPECT_EQ(documentSessionStatusText(second), u"Kaydedilecek…"_s);

    // 549 ms leaves the save one short; the next 1 ms makes 550 and the save finishes inside
    // advance(), so the row can be queried at once.
    delays.advance(549ms);
    EXPECT_EQ(files.count(u"SELECT COUNT(*) FROM creator_idea_tasks WHERE title = 'Merhaba'"_s), 0);
    delays.advance(1ms);

    const auto rows = files.query(u"SELECT id, sync_id FROM creator_idea_tasks WHERE title = 'Merhaba'"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(storedColumnOf(rows.front().text(u"sync_id"_s)), 1);
    EXPECT_EQ(second.document().rows().front().id(), std::optional(rows.front().integer(u"id"_s)));
    EXPECT_EQ(documentSessionStatusText(second), u"Kaydedildi"_s);
    EXPECT_FALSE(sessions->hasPendingChanges());
}

// The delete comes at 300 ms and the clock ends at 900 ms, past 550 ms counted from either edit,
// so a save still due would have run and shown up in the written rows.
TEST_F(SaveRoad, ACharacterTypedAndDeletedWithinTheDelayWritesNothing)
{
    CreatorNativeDocumentSession &first = sessions->at(0);
    const qint64 outboxBefore = outboxRows();
    const qint64 written = files.rowsWrittenBy([&] {
        typeAtEnd(first.document(), u"x"_s);
        delays.advance(300ms);
        first.document().deleteBackward();
        delays.advance(600ms);
    });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(outboxRows(), outboxBefore);
    EXPECT_EQ(documentSessionStatusText(first), u"Kaydedildi"_s);
}

TEST_F(SaveRoad, AStaleColumnIsRefusedBeforeAnythingIsSent)
{
    // The document holds "Giriş" for column 0, so "Eski" as the expected state makes the two
    // differ. Zero written rows then show that the refusal came before the command stored
    // anything.
    QList<CreatorIdeaTask> stale = columns->columns(0);
    stale[0] = stale[0].copyWith({.title = u"Eski"_s});
    const qint64 written = files.rowsWrittenBy([&] {
        try {
            columns->saveColumn(0, CreatorColumnDocument::blocksFor(stale), stale);
            ADD_FAILURE() << "saved";
        } catch (const StateError &error) {
            EXPECT_EQ(error.message(), u"Sütun başka bir yerde değişti. Taslak korunuyor."_s);
        }
    });
    EXPECT_EQ(written, 0);
}

TEST_F(SaveRoad, ALayoutWriteThatFailsAfterTheColumnWasStoredIsRetriedWithoutAConflict)
{
    failLayoutWrites = 1;
    CreatorNativeDocumentSession &second = sessions->at(1);
    typeAtEnd(second.document(), u"Merhaba"_s);
    delays.advance(550ms);

    const QString syncId =
        files.value(u"SELECT sync_id FROM creator_idea_tasks WHERE title = 'Merhaba'"_s).toText();
    ASSERT_FALSE(syncId.isEmpty()) << "the column itself was stored";
    EXPECT_FALSE(second.hasConflict());
    EXPECT_EQ(second.errorMessage(), std::nullopt);
    EXPECT_EQ(documentSessionStatusText(second), u"Kaydedildi"_s);
    EXPECT_TRUE(sessions->hasPendingLayoutWrite());
    EXPECT_EQ(sessions->layoutWriteError(), u"Düzen kaydedilemedi."_s);
    // The two halves are apart here: the row exists, but the stored layout does not place it yet.
    EXPECT_EQ(storedColumnOf(syncId), -1);

    // The one planned failure is used up, so the retry writes the layout and the block gets column
    // 1 without another edit.
    delays.advance(CreatorWorkspaceSessions::kLayoutRetryDelay);
    EXPECT_FALSE(sessions->hasPendingLayoutWrite());
    EXPECT_EQ(storedColumnOf(syncId), 1);
    EXPECT_EQ(second.document().rows().front().title(), u"Merhaba"_s);
}

TEST_F(SaveRoad, AToDoInTheSecondColumnKeepsTheColumns)
{
    CreatorNativeDocumentSession &second = sessions->at(1);
    second.document().convertToTodo(0);
    typeAtEnd(second.document(), u"Ara"_s);
    // flush() saves without advancing the delay. The layout text is taken after it, so the
    // comparison at the end covers setCount() alone.
    ASSERT_TRUE(sessions->flush());
    const QString layoutBefore = files.value(u"SELECT document_json FROM creator_workspace_documents"_s).toText();

    // Going from 2 columns to 1 would remove column 1, which now holds the to-do.
    try {
        columns->setCount(1);
        ADD_FAILURE() << "the column count changed";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Kaldırılacak sütunlarda içerik var. Önce içeriği taşıyın veya sütunları boşaltın."_s);
    }
    EXPECT_EQ(columns->count(), 2);
    EXPECT_EQ(files.value(u"SELECT document_json FROM creator_workspace_documents"_s).toText(), layoutBefore);
}

} // namespace
} // namespace orvel
