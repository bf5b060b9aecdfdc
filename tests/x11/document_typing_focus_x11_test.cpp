#include "app/startup/started_program.h"
#include "application/creator/creator_commands.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/document_editing_session.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/notes/note_document_page.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "providers/command_providers.h"
#include "providers/shell/shell_providers.h"

#include "qstring_printing.h"
#include "x11_desktop.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvel::x11_test {
namespace {

const QString kOverviewQuery = u"creator-document-overview-query"_s;

// The program's window on the desktop, started on a fresh planner file, as a new user meets it.
class DocumentTypingFocus : public X11Desktop {
protected:
    void SetUp() override
    {
        X11Desktop::SetUp();
        if (IsSkipped())
            return;
        shell = std::make_unique<orvel::testing::StartedShell>();
        window = shell->open();
        ASSERT_TRUE(window);
        // On a desktop the first-run dialogs open one after another, each once the one before
        // has gone.
        while (waitUntil([] { return visibleDialog() != nullptr; }, 400))
            visibleDialog()->reject();
        ASSERT_TRUE(waitForWindow(u"app-sidebar-section-11"_s));
    }
    static QDialog *visibleDialog()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    void TearDown() override { shell.reset(); }

    QWidget *shown(const QString &key) const { return orvel::testing::visibleChild(*window, key); }
    QWidget *waitForShown(const QString &key) const
    {
        QWidget *found = nullptr;
        waitUntil([&] { return (found = shown(key)) != nullptr; });
        return found;
    }
    // The note page on screen once its first column's editor is there.
    NoteDocumentPage *waitForNote() const
    {
        NoteDocumentPage *found = nullptr;
        waitUntil([&] {
            found = nullptr;
            for (QWidget *page : window->findChildren<QWidget *>())
                if (page->objectName().startsWith(u"note-document:"_s) && page->isVisible())
                    found = static_cast<NoteDocumentPage *>(page);
            return found && found->session() && found->paneEditor(0);
        });
        return found;
    }
    static QString text(const CreatorNativeDocumentEditor &editor) { return editor.session().document().value().text; }
    // Waits for `editor` to hold `expected`; what it held when the time ran out, else.
    static QString waitForText(const CreatorNativeDocumentEditor &editor, const QString &expected)
    {
        waitUntil([&] { return text(editor) == expected; });
        return text(editor);
    }
    // Opens "Belgede bul" with the mouse and types a query at once: it lands in the query
    // field. Escape closes it, and what is typed next lands in `editor` after `typed`.
    void findThenTypeOn(const QString &button, CreatorNativeDocumentEditor &editor, const QString &typed)
    {
        click(shown(button));
        const QPointer<QWidget> dialog = waitForWindow(kOverviewQuery);
        ASSERT_TRUE(dialog) << "no Belgede bul";
        type(u"plan"_s);
        auto *query = dialog->findChild<QLineEdit *>(kOverviewQuery);
        EXPECT_TRUE(waitUntil([&] { return query->text() == u"plan"_s; })) << query->text().toStdString();
        key(u"Escape"_s);
        ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "Escape left Belgede bul open";
        type(u" sonra"_s);
        EXPECT_EQ(waitForText(editor, typed + u" sonra"_s), typed + u" sonra"_s);
    }

    std::unique_ptr<orvel::testing::StartedShell> shell;
    QWidget *window = nullptr;
};

// "Oluştur ve aç" opens the new note with the caret in its text, and so does a note opened
// from the archive: letters typed at once land in the note, and a space does not press the
// page's "←". "Belgede bul" takes what is typed into its query, and after Escape the caret is
// back in the note.
TEST_F(DocumentTypingFocus, TypingRightAfterANoteOpensLandsInItsText)
{
    click(shown(u"app-sidebar-section-11"_s));
    click(waitForShown(u"notes-create-note"_s));
    QWidget *named = waitForWindow(u"notes-name-field"_s);
    ASSERT_TRUE(named) << "no name dialog";
    QPushButton *create = nullptr;
    for (QPushButton *button : named->findChildren<QPushButton *>())
        if (button->text() == u"Oluştur ve aç"_s)
            create = button;
    click(create);
    type(u"Haftalik plan"_s);
    NoteDocumentPage *page = waitForNote();
    ASSERT_TRUE(page) << "the note did not open";
    EXPECT_EQ(waitForText(*page->paneEditor(0), u"Haftalik plan"_s), u"Haftalik plan"_s);
    EXPECT_TRUE(page->isVisible()) << "a key went to the page's back button";
    findThenTypeOn(u"note-document-overview"_s, *page->paneEditor(0), u"Haftalik plan"_s);
    saveScreen(u"note-typed-after-belgede-bul"_s);

    click(shown(u"note-document-back"_s));
    auto *list = qobject_cast<QListWidget *>(waitForShown(u"notes-archive-list"_s));
    ASSERT_TRUE(list);
    QListWidgetItem *row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const QList<QListWidgetItem *> rows = list->findItems(u"Yeni not\n"_s, Qt::MatchStartsWith);
        row = rows.isEmpty() ? nullptr : rows.front();
        return row != nullptr;
    }));
    click(list->viewport()->mapToGlobal(list->visualItemRect(row).center()));
    type(u" ve hedefler"_s);
    page = waitForNote();
    ASSERT_TRUE(page) << "the note did not open from the archive";
    EXPECT_EQ(waitForText(*page->paneEditor(0), u"Haftalik plan sonra ve hedefler"_s),
              u"Haftalik plan sonra ve hedefler"_s);
    EXPECT_FALSE(shown(u"notes-archive-list"_s)) << "a key went back to the archive";
}

// An idea opened from "İçerik Üretimi" shows its document with the caret in it: letters typed
// at once land in the document, and "Belgede bul" hands the caret back after Escape.
TEST_F(DocumentTypingFocus, TypingRightAfterAnIdeaOpensLandsInItsDocument)
{
    const ProviderContainer &container = shell->container();
    ASSERT_TRUE(waitUntil([&] { return container.read(creatorFeatureProvider); }));
    ASSERT_TRUE(container.read(creatorCommandsProvider)
                    ->createIdea(CreatorContentIdea({.title = u"Kamera testi"_s, .createdAt = Instant::now()}))
                    .isSuccess());
    click(shown(u"app-sidebar-section-6"_s));
    auto *tiles = qobject_cast<QAbstractItemView *>(waitForShown(u"creator-idea-group-regular-none-tiles"_s));
    ASSERT_TRUE(tiles);
    ASSERT_TRUE(waitUntil([&] { return tiles->model()->rowCount() == 1; }));
    // The ideas stand below the platforms and the records, off a short window.
    for (QWidget *at = tiles->parentWidget(); at; at = at->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(at))
            area->ensureWidgetVisible(tiles);
    click(tiles->viewport()->mapToGlobal(tiles->visualRect(tiles->model()->index(0, 0)).topLeft() + QPoint(60, 12)));
    type(u"Cekim listesi"_s);
    CreatorDocumentWorkspace *workspace = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        workspace = dynamic_cast<CreatorDocumentWorkspace *>(shown(u"creator-document-workspace"_s));
        return workspace && workspace->paneEditor(0);
    })) << "the idea's document did not open";
    CreatorNativeDocumentEditor &editor = *workspace->paneEditor(0);
    EXPECT_EQ(waitForText(editor, u"Cekim listesi"_s), u"Cekim listesi"_s);
    findThenTypeOn(u"creator-document-overview-open"_s, editor, u"Cekim listesi"_s);
    saveScreen(u"idea-typed-after-belgede-bul"_s);
}

} // namespace
} // namespace orvel::x11_test
