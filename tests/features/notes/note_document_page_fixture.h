/*
 * Puts a real NoteDocumentPage on a page stack inside a transition scope in a window, with helpers
 * that read back what the page shows or the database holds. open() pushes a route that builds the
 * page from the two virtual hooks, parametersFor() and options(), then settles events and waits
 * for the load. The helpers share the page pointer, so those that look inside the page need one to
 * be open.
 */
#pragma once

#include "features/notes/note_document_page.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "note_session_fixture.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/transition/editor_transition_scope.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace orvel::testing {

// A note page pushed on a page stack inside a window's transition scope, over a real file.
class NoteDocumentPageTest : public NoteSessionTest {
protected:
    // The members declared at the end of the class are already built when this body runs, so
    // window and coordinator can be used here.
    NoteDocumentPageTest()
    {
        stack = new WorkspacePageStack(new QLabel(u"Notlar"_s));
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new EditorTransitionScope(coordinator, stack));
    }

    virtual NoteDocumentPageParameters parametersFor(const NoteDocument &note) const
    {
        return {.store = shared, .binding = binding, .noteId = note.summary.id(), .dataRevision = 0,
                .bindingReady = true};
    }
    // The width counts only for the first open, while the window is hidden; a later open keeps the
    // window's size.
    NoteDocumentPage *open(const NoteDocument &note, int width = 1200)
    {
        // The note is captured by value, so the route can build its page without the caller's
        // argument.
        stack->push(std::make_shared<WorkspaceRoute>([this, note]() -> QWidget * {
            return page = new NoteDocumentPage(parametersFor(note), options());
        }));
        if (!window.isVisible()) {
            window.resize(width, 640);
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        settle();
        waitForLoad();
        return page;
    }
    // Session and page get the same delay and clock, so a test that advances delay moves both.
    virtual NoteDocumentPageOptions options()
    {
        return {.session = {.delay = delay.delay(), .clock = clock}, .delay = delay.delay(), .clock = clock};
    }
    // Until the page's read of its note, off the window's thread, has reached it.
    void waitForLoad()
    {
        // A page that is gone ends the wait too.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page || !page->isLoading(); })) << "the note is still loading";
        settle();
    }
    static void settle()
    {
        // Handling an event can post another, hence several rounds; deferred deletions are sent
        // explicitly because processEvents() alone may leave them queued.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    NoteDocument threeColumns()
    {
        return createNote(columns({{paragraph(u"a1"_s, u"Birinci sütun"_s)},
                                   {paragraph(u"b1"_s, u"İkinci sütun"_s), paragraph(u"b2"_s, u"Devamı"_s)},
                                   {paragraph(u"c1"_s, u"Üçüncü sütun"_s)}}));
    }
    QWidget *tab(int index) const
    {
        return page->findChild<QWidget *>(u"creator-column-tab-"_s + QString::number(index));
    }
    QString activeText() const
    {
        // A hidden label reads as empty text, whatever it still holds.
        auto *label = page->findChild<QLabel *>(u"note-document-active-column"_s);
        return label->isVisibleTo(page) ? label->text() : QString();
    }
    // The first column's save state line, the page's error line while it shows, and the offer
    // of the note's recovery drafts.
    QString status() const { return page->paneEditor(0)->findChild<QLabel *>(u"creator-editor-status"_s)->text(); }
    QString errorLine() const
    {
        auto *line = page->findChild<QLabel *>(u"note-document-error"_s);
        return line->isVisibleTo(page) ? line->text() : QString();
    }
    QPushButton *draftOffer() const { return page->findChild<QPushButton *>(u"note-document-recovery-drafts"_s); }
    std::vector<SqlRow> positionRows()
    {
        return db.query(u"SELECT key, value FROM app_settings WHERE key LIKE 'notes.editor.position.v1.%'"_s);
    }
    // The view has no meta-object of its own: found by its key.
    CreatorResizableColumns *columnsView() const
    {
        // The cast is unchecked, so the key must stay on a CreatorResizableColumns.
        return static_cast<CreatorResizableColumns *>(page->findChild<QWidget *>(u"note-document-columns"_s));
    }
    void screenshot(const QString &name) { EXPECT_TRUE(saveScreenshot(window, name)); }

    // Members are destroyed from the last to the first: the window goes while coordinator, shared
    // and theme still exist.
    ScopedApplicationTheme theme{OrvelTheme::light()};
    // Points at store with an empty owner, so dropping the last copy deletes nothing.
    std::shared_ptr<NotesStorePort> shared{std::shared_ptr<void>(), &store};
    std::shared_ptr<EditorTransitionCoordinator> coordinator =
        std::make_shared<EditorTransitionCoordinator>(EditorTransitionCoordinatorOptions{.delay = delay.delay()});
    QWidget window;
    WorkspacePageStack *stack;
    // Turns null when the page is deleted, which is how tests see that it left.
    QPointer<NoteDocumentPage> page;
};

} // namespace orvel::testing
