/*
 * Drives the checklist editor with real key presses and clicks against a real test database. The
 * fixture opens an editor whose save callback records the call, can run code in the middle of it,
 * then passes the blocks and the rows the editor believes are stored to the document command. That
 * command refuses when those rows are no longer the stored ones, and the refusal reaches the
 * editor as an exception. The tests use this to check typing, saves that overlap, switching ideas,
 * refused answers and outside changes; flush stores the text without waiting for the typing pause.
 */
#include "features/creator/checklist/creator_document_editor.h"

#include "application/creator/creator_commands.h"
#include "application/creator/recording_creator_invalidators.h"
#include "core/errors/errors.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_creator_repository.h"
#include "qstring_printing.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A fixed time for the repository and the seeded blocks, so no test depends on the day it runs.
Instant fixedClock() { return Instant::utc(2024, 5, 6, 9, 30); }

// Two ideas in a real database; the editor saves through the document command as the idea
// page does, and every save is recorded with the idea it went to.
class CreatorDocumentEditorTest : public ::testing::Test {
protected:
    CreatorDocumentEditorTest()
    {
        files.bindAccount();
        for (const char *title : {"Video", "Yazı"})
            files.execute(u"INSERT INTO creator_content_ideas (title, status, created_at) "
                          "VALUES (?, 'idea', '2024-02-01T09:00:00.000Z')"_s,
                          {SqlValue(QString::fromUtf8(title))});
        // Ids rise with insertion, so idea is "Video" and other is "Yazı".
        idea = files.count(u"SELECT MIN(id) FROM creator_content_ideas"_s);
        other = files.count(u"SELECT MAX(id) FROM creator_content_ideas"_s);
    }

    // Writes past the editor, so nothing is added to saves. It passes the rows as they are now,
    // which lets the command accept it; the tests use it both to seed an idea and to play a change
    // from outside.
    QList<CreatorIdeaTask> store(qint64 ideaId, const QList<CreatorIdeaDocumentBlock> &blocks)
    {
        const auto result = commands.replaceIdeaDocument(ideaId, blocks, rows(ideaId));
        EXPECT_TRUE(result.isSuccess());
        return result.value();
    }
    QList<CreatorIdeaTask> rows(qint64 ideaId)
    {
        const CreatorIdeaDetail detail = repository.loadIdeaDetail(ideaId);
        return {detail.tasks.begin(), detail.tasks.end()};
    }
    // "title@parent-title" per stored row, in outline order of the rows' ids.
    QStringList outline(qint64 ideaId)
    {
        // The left join keeps top-level rows, whose parent part stays empty: "Kapak@". A done
        // child reads "Işık@Çekim!✓", with the parent's current title.
        QStringList out;
        for (const SqlRow &row :
             files.query(u"SELECT t.title AS title, p.title AS parent, t.is_completed AS done FROM creator_idea_tasks t "
                         "LEFT JOIN creator_idea_tasks p ON p.id = t.parent_id WHERE t.idea_id = ? ORDER BY t.id"_s,
                         {SqlValue(ideaId)}))
            out.append(row[u"title"_s].toText() + u'@' + (row[u"parent"_s].isNull() ? QString() : row[u"parent"_s].toText()) +
                       (row[u"done"_s].toInteger() ? u"✓"_s : QString()));
        return out;
    }

    std::unique_ptr<CreatorDocumentEditor> open(qint64 ideaId)
    {
        auto editor = std::make_unique<CreatorDocumentEditor>(
            ideaId, rows(ideaId),
            [this](qint64 target, const QList<CreatorIdeaDocumentBlock> &blocks, const QList<CreatorIdeaTask> &expected) {
                // Recorded before the command runs, so a refused save counts as well.
                saves.push_back({target, blocks, expected});
                // The hook is emptied before it is called, so a save that it sets off does not run
                // it again.
                if (duringSave)
                    std::exchange(duringSave, nullptr)();
                const auto result = commands.replaceIdeaDocument(target, blocks, expected);
                // The editor learns of a refusal through this exception; returning normally would
                // count as a stored document.
                if (!result.isSuccess())
                    throw StateError(result.failure()->message);
                // The rows are already stored when answer changes them, so a test can give the
                // editor a reply that differs from the database.
                return answer ? answer(result.value()) : result.value();
            },
            [this](const CreatorTaskProgress &p) { progress.push_back({p.completedCount, p.todoCount}); });
        editor->resize(640, 420);
        editor->show();
        // The field belongs to the editor returned here and must not be used after that editor is
        // gone. Opening a second one points it at the new field.
        field = editor->findChild<QPlainTextEdit *>(u"creator-document-editor-field"_s);
        return editor;
    }
    void caretAt(int offset)
    {
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(offset);
        field->setTextCursor(cursor);
    }

    struct Save {
        qint64 ideaId;
        QList<CreatorIdeaDocumentBlock> blocks;
        QList<CreatorIdeaTask> expected;
    };
    // The order of these members matters: the repository is built on the database and the commands
    // on the repository and the invalidator, and they are destroyed in reverse.
    testing::PlannerTestDatabase files;
    SqliteCreatorRepository repository{files.database(), fixedClock};
    testing::RecordingCreatorInvalidator invalidator;
    CreatorCommands commands{repository, invalidator};
    qint64 idea = 0;
    qint64 other = 0;
    std::vector<Save> saves;
    // Runs once inside the next save, before the command; empty means nothing happens.
    std::function<void()> duringSave;
    // Changes the reply that the editor gets for a save; empty passes the stored rows on as they
    // are.
    std::function<QList<CreatorIdeaTask>(QList<CreatorIdeaTask>)> answer;
    // Pairs of done and total to-dos, in the order in which the editor reported them.
    std::vector<std::pair<qint64, qint64>> progress;
    QPlainTextEdit *field = nullptr;
};

TEST_F(CreatorDocumentEditorTest, IndentedMarkerLinesSaveAsTheTreeAndKeepTheirRows)
{
    const QList<CreatorIdeaTask> seeded =
        store(idea, {{.title = u"Çekim"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo},
                     {.depth = 1, .title = u"Işık"_s, .isCompleted = true, .createdAt = fixedClock(),
                      .blockType = CreatorIdeaBlockType::todo}});
    auto editor = open(idea);
    ASSERT_EQ(editor->text(), u"☐ Çekim\n  ☑ Işık"_s);
    // The counts are reported on opening, before any edit: one of the two items is done.
    EXPECT_EQ(progress.back(), std::make_pair(qint64(1), qint64(2)));

    // Enter after a done item opens an open item at the same depth.
    caretAt(int(editor->text().size()));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, u"Ses"_s);
    EXPECT_EQ(editor->text(), u"☐ Çekim\n  ☑ Işık\n  ☐ Ses"_s);
    // Offset 7 is the end of the first line: marker, blank and the five letters of "Çekim".
    caretAt(7);
    QTest::keyClicks(field, u"!"_s);
    ASSERT_TRUE(editor->flush());

    ASSERT_EQ(saves.size(), 1u) << "typing within 550 ms is one save";
    // The child rows show the new parent title because they point to the same row, which was
    // renamed and not replaced.
    EXPECT_EQ(outline(idea), (QStringList{u"Çekim!@"_s, u"Işık@Çekim!✓"_s, u"Ses@Çekim!"_s}));
    const QList<CreatorIdeaTask> now = rows(idea);
    EXPECT_EQ(now[0].id(), seeded[0].id()) << "an edited line keeps its row";
    EXPECT_EQ(now[1].id(), seeded[1].id());
    EXPECT_EQ(progress.back(), std::make_pair(qint64(1), qint64(3)));
    EXPECT_EQ(editor->statusText(), u"Kaydedildi"_s);
}

TEST_F(CreatorDocumentEditorTest, ShorthandAndKeysShapeTheLines)
{
    auto editor = open(idea);
    EXPECT_EQ(editor->text(), QString());
    // The shorthand arrives in one piece, as a paste would; further down it is typed key by key,
    // so both ways are covered.
    field->insertPlainText(u"- [x] a"_s);
    EXPECT_EQ(editor->text(), u"☑ a"_s);
    QTest::keyClick(field, Qt::Key_Return);
    // Tab works here because there is a line above to hang from.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(editor->text(), u"☑ a\n  ☐ "_s);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(editor->text(), u"☑ a\n☐ "_s) << "Enter on an empty nested item moves it out one level";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(editor->text(), u"☑ a\n"_s) << "Enter on an empty top item leaves a paragraph";
    QTest::keyClicks(field, u"[ ]"_s);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), u"☑ a\n"_s) << "Backspace after an empty item's marker removes marker and blank";
    QTest::keyClicks(field, u"not"_s);
    caretAt(0);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(editor->text(), u"☑ a\nnot"_s) << "the first line never indents";
    ASSERT_TRUE(editor->flush());
    EXPECT_EQ(outline(idea), (QStringList{u"a@✓"_s, u"not@"_s}));
    EXPECT_EQ(rows(idea)[1].blockType(), CreatorIdeaBlockType::paragraph);
}

TEST_F(CreatorDocumentEditorTest, ASaveWaitingBehindTheRunningOneTakesItsIdsAndRows)
{
    auto editor = open(idea);
    field->insertPlainText(u"☐ bir"_s);
    // While the first save runs, the user types on and the waiting save is started.
    duringSave = [&] {
        field->insertPlainText(u"\n☐ iki"_s);
        EXPECT_TRUE(editor->flush());
    };
    ASSERT_TRUE(editor->flush());
    ASSERT_EQ(saves.size(), 2u);
    ASSERT_EQ(saves[1].blocks.size(), 2);
    ASSERT_TRUE(saves[1].blocks[0].id.has_value()) << "the waiting save names the row the first one created";
    // The waiting save expects the one row that the first stored. With the empty list the editor
    // had opened with, the command would refuse it.
    EXPECT_EQ(saves[1].expected.size(), 1);
    EXPECT_EQ(saves[1].expected[0].id(), saves[1].blocks[0].id);
    EXPECT_EQ(outline(idea), (QStringList{u"bir@"_s, u"iki@"_s})) << "no line is created twice";
}

TEST_F(CreatorDocumentEditorTest, TypedTextIsSavedForItsOwnIdeaAcrossASwitch)
{
    store(other, {{.title = u"Taslak"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo}});
    auto editor = open(idea);
    field->insertPlainText(u"☐ ilk"_s);
    // No flush is called by the test: setIdea itself stores the unsaved line, and under the old
    // idea's id, before it shows the other idea's rows.
    editor->setIdea(other, rows(other));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].ideaId, idea);
    EXPECT_EQ(outline(idea), QStringList{u"ilk@"_s});
    EXPECT_EQ(outline(other), QStringList{u"Taslak@"_s});
    EXPECT_EQ(editor->text(), u"☐ Taslak"_s);
}

TEST_F(CreatorDocumentEditorTest, AnAnswerThatDoesNotMapOneToOneIsRefused)
{
    auto editor = open(idea);
    // One block was sent and two rows come back, so the editor cannot tell which row belongs to
    // which line.
    answer = [](QList<CreatorIdeaTask> stored) {
        stored.append(stored.first().copyWith({.id = 999}));
        return stored;
    };
    QStringList snackBars;
    // Stands in for the snack bar's timer: it notes the message and lets it expire at once, so the
    // test does not wait.
    SnackBarOverlay::install(editor.get(), [&](std::chrono::milliseconds, std::function<void()> expire) {
        snackBars << SnackBarOverlay::of(editor.get()).currentMessage();
        expire();
    });
    field->insertPlainText(u"☐ bir"_s);
    EXPECT_FALSE(editor->flush());
    EXPECT_EQ(editor->statusText(), u"Kaydedilemedi"_s);
    EXPECT_EQ(snackBars,
              QStringList{u"Çalışma alanı kaydedilemedi: Bad state: Kayıt yanıtı gönderilen satırlarla eşleşmiyor."_s})
        << "the error's text form follows the message";
    EXPECT_FALSE(editor->blocks()[0].id.has_value()) << "no id is taken from a refused answer";
    answer = nullptr;
    QTest::keyClicks(field, u"!"_s);
    EXPECT_EQ(editor->statusText(), u"Kaydedildi"_s) << "the next edit clears the message";
    // The editor still expects no rows, while the refused answer left "bir" in the database, so
    // the exclamation mark is not stored either.
    EXPECT_FALSE(editor->flush()) << "the store holds rows the editor never accepted, so it refuses";
    EXPECT_EQ(outline(idea), QStringList{u"bir@"_s});
}

TEST_F(CreatorDocumentEditorTest, AnOutsideChangeKeepsTheTextAndOffersAReload)
{
    store(idea, {{.title = u"a"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo}});
    auto editor = open(idea);
    caretAt(3);
    QTest::keyClicks(field, u"b"_s);
    // The block has no id, so the row of "a" is replaced by a new one and the rows that the editor
    // expects are out of date.
    store(idea, {{.title = u"dışarıdan"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo}});
    // The same idea with other rows is treated as an outside change, not as a switch, so there is
    // no save here and the text stays.
    editor->setIdea(idea, rows(idea));
    EXPECT_EQ(editor->text(), u"☐ ab"_s) << "rows from outside never replace unsaved text";
    EXPECT_FALSE(editor->flush()) << "the store refuses a save over rows it no longer holds";
    EXPECT_EQ(editor->statusText(), u"Dış değişiklik algılandı; yazdıklarınız korunuyor"_s);
    auto *reload = editor->findChild<QPushButton *>(u"creator-document-editor-reload"_s);
    ASSERT_TRUE(reload->isVisible());
    reload->click();
    EXPECT_EQ(editor->text(), u"☐ dışarıdan"_s);
    // The caret stands at the end of the reloaded line, which is why the mark lands behind the
    // title.
    QTest::keyClicks(field, u"!"_s);
    EXPECT_TRUE(editor->flush()) << "after the reload saves go through again";
    EXPECT_EQ(outline(idea), QStringList{u"dışarıdan!@"_s});
}

TEST_F(CreatorDocumentEditorTest, MarkerClickTogglesAndScreenshot)
{
    store(idea, {{.title = u"Senaryo"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo},
                 {.depth = 1, .title = u"Giriş yazıldı"_s, .isCompleted = true, .createdAt = fixedClock(),
                  .blockType = CreatorIdeaBlockType::todo},
                 {.depth = 1, .title = u"Kapanış"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo},
                 {.title = u"Notlar serbest paragraf"_s, .createdAt = fixedClock()}});
    auto editor = open(idea);
    QTextCursor marker(field->document());
    marker.setPosition(0);
    const QRect box = field->cursorRect(marker);
    // The caret rectangle before the first character is the left edge of the marker; four pixels
    // to the right hits the marker itself.
    QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 4, box.center().y()));
    EXPECT_EQ(editor->text().left(2), u"☑ "_s);
    // Position 2 is the start of the title, after marker and blank, so typing can go on there.
    EXPECT_EQ(field->textCursor().position(), 2);
    EXPECT_TRUE(testing::saveScreenshot(*editor, u"creator_document_editor"_s));
}

// A nested to-do stands clear of its parent's box, and a guide runs down from under that box
// past the nested line; a flat list has none.
TEST_F(CreatorDocumentEditorTest, NestedItemsHangFromAGuideUnderTheParentsBox)
{
    store(idea, {{.title = u"Senaryo"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo},
                 {.depth = 1, .title = u"Giriş"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo},
                 {.title = u"Kapanış"_s, .createdAt = fixedClock(), .blockType = CreatorIdeaBlockType::todo}});
    auto editor = open(idea);
    ASSERT_EQ(editor->text(), u"☐ Senaryo\n  ☐ Giriş\n☐ Kapanış"_s);
    const auto caret = [this](int offset) {
        QTextCursor cursor(field->document());
        cursor.setPosition(offset);
        return field->cursorRect(cursor);
    };
    // The carets before and after the parent's marker are its two edges, so their mean is the
    // middle of the box, where the guide has to stand.
    const int guideX = (caret(0).left() + caret(1).left()) / 2;
    // The first line has 9 characters and a break, so the second starts at 10 and its marker
    // stands at 12, after two blanks.
    const QRect nested = caret(12);
    EXPECT_GT(nested.left(), guideX + 10) << "the nested box stands clear of the guide";
    const QImage shown = field->viewport()->grab().toImage();
    // The sample point lies to the right of the guide and below the nested line, and has to be
    // free of text for the comparison to mean anything.
    const QColor background = shown.pixelColor(guideX + 30, nested.center().y() + 40);
    // Three columns are looked at, so a guide drawn one pixel to the side through rounding is
    // still found.
    const auto inked = [&](int y) {
        for (int x = guideX - 1; x <= guideX + 1; ++x)
            if (shown.pixelColor(x, y) != background)
                return true;
        return false;
    };
    EXPECT_TRUE(inked(nested.center().y())) << "beside the nested line";
    // Offset 22 is the title of the third line, which starts at 20. Its own open box lies at the
    // same x, so this also relies on the middle of an open box showing the background.
    EXPECT_FALSE(inked(caret(22).center().y())) << "the next top-level line has no guide";
}

// Closing the tab or the window stores what was just typed, without waiting for the pause;
// an editor that has gone is no longer waited for.
TEST_F(CreatorDocumentEditorTest, APendingChangeIsSavedBeforeAClose)
{
    auto editor = open(idea);
    ASSERT_TRUE(PendingEditorSaves::instance().isRegistered(editor.get()));
    field->insertPlainText(u"☐ Kapak"_s);
    // Empty means that flushAll has not answered yet, which a plain bool could not tell from a
    // failed save.
    std::optional<bool> saved;
    PendingEditorSaves::instance().flushAll([&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&saved] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(outline(idea), QStringList{u"Kapak@"_s});
    // Kept as a key for the lookup; after the reset it points to a destroyed editor and must not
    // be followed.
    const CreatorDocumentEditor *closed = editor.get();
    editor.reset();
    EXPECT_FALSE(PendingEditorSaves::instance().isRegistered(closed));
}

} // namespace
} // namespace orvel
