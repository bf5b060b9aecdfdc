#pragma once

#include "data/repositories/document_recovery_fixture.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_document_test_store.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/view/creator_editor_viewport.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "process_events_until.h"
#include "services/close/manual_delay.h"
#include "services/document_link/document_link_launcher.h"
#include "services/recovery/document_recovery_journal.h"
#include "features/shared/shared_components_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace orvel::testing {

// Keeps every address it is handed; opens none.
struct RecordingUrlLauncher : UrlLauncher {
    bool open(const QUrl &address) override
    {
        opened << address.toString();
        return true;
    }
    QStringList opened;
};

inline CreatorIdeaTask tableTask(qint64 id, const QString &caption, const DocumentTable &table)
{
    CreatorIdeaTask task = ideaTask(id, caption);
    return CreatorIdeaTask(CreatorIdeaTaskFields{.id = task.id(),
                                                 .syncId = task.syncId(),
                                                 .ideaId = task.ideaId(),
                                                 .title = caption,
                                                 .createdAt = task.createdAt(),
                                                 .blockType = CreatorIdeaBlockType::paragraph,
                                                 .table = table});
}

// A column editor over a workspace session of `tasks`, on a page beside a field that can take
// the focus away. The session never saves by its timer: only flushes store.
class HostedEditorPage {
public:
    explicit HostedEditorPage(const QList<CreatorIdeaTask> &tasks,
                              std::function<void(CreatorNativeDocumentEditorParameters &)> adjust = {},
                              int width = 820)
        : session(std::make_unique<CreatorNativeDocumentSession>(
              columnSaveOf(store.saveFunction()), tasks, [](std::chrono::milliseconds, std::function<void()>) {})),
          page(OrvelTheme::light(), width)
    {
        parameters.session = session.get();
        parameters.label = QStringLiteral("1. sütun");
        parameters.linkLauncher = &launcher;
        if (adjust)
            adjust(parameters);
        elsewhere = new QLineEdit;
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
        page.add(elsewhere);
        open();
        page.show(560);
    }

    // A new editor over the same session, as a host that rebuilds its column makes one.
    void open()
    {
        editor = new CreatorNativeDocumentEditor(parameters);
        editor->setMinimumHeight(440);
        page.add(editor);
    }

    EditorDocumentController &controller() { return session->document(); }
    CreatorEditorViewport &surface() { return *editor->surface(); }
    QString status() const { return editor->findChild<QLabel *>(QStringLiteral("creator-editor-status"))->text(); }
    QPushButton *statusAction() const
    {
        auto *button = editor->findChild<QPushButton *>(QStringLiteral("creator-editor-status-action"));
        return button && button->isVisibleTo(editor) ? button : nullptr;
    }
    void focusSurface()
    {
        page.page.activateWindow();
        QApplication::setActiveWindow(&page.page);
        surface().setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    // The dialog of that name open over the page, if any.
    QDialog *dialog(const QString &name) const
    {
        for (QDialog *open : page.page.window()->findChildren<QDialog *>())
            if (open->objectName() == name && open->isVisible())
                return open;
        return nullptr;
    }
    // Types at the end of the column through the surface's keyboard.
    void typeAtEnd(const QString &text)
    {
        focusSurface();
        controller().setSelection(EditorTextSelection::collapsed(int(controller().value().text.size())));
        QTest::keyClicks(&surface(), text);
        QApplication::processEvents();
    }

    // The session outlives the page and the editors on it, as a host's session pool does.
    InMemoryIdeaDocument store;
    std::unique_ptr<CreatorNativeDocumentSession> session;
    RecordingUrlLauncher launcher;
    CreatorNativeDocumentEditorParameters parameters;
    ComponentPage page;
    QLineEdit *elsewhere;
    QPointer<CreatorNativeDocumentEditor> editor;
};

// An editor that owns its session, with the document's recovery journal on a real file.
class OwningEditorTest : public DocumentRecoveryTest {
protected:
    std::unique_ptr<CreatorNativeDocumentEditor> openEditor(const QList<CreatorIdeaTask> &tasks)
    {
        journal = std::make_unique<DocumentRecoveryJournal>(
            bind(), store, DocumentRecoveryJournalHooks{.delay = delay.delay(), .saves = &saves});
        CreatorNativeDocumentEditorParameters parameters;
        parameters.tasks = tasks;
        parameters.saveTasks = document.saveFunction();
        parameters.linkLauncher = &launcher;
        parameters.label = QStringLiteral("1. sütun");
        // The snapshot is filed under the idea the column's tasks belong to.
        parameters.recovery = CreatorNativeEditorRecovery{journal.get(), tasks.front().ideaId(),
                                                          QStringLiteral("Video planı"), QStringLiteral("c1")};
        auto editor = std::make_unique<CreatorNativeDocumentEditor>(parameters);
        editor->resize(700, 420);
        editor->show();
        return editor;
    }

    ComponentPage page{OrvelTheme::light(), 700};
    ManualDelay delay;
    PendingEditorSaves saves;
    InMemoryIdeaDocument document;
    RecordingUrlLauncher launcher;
    std::unique_ptr<DocumentRecoveryJournal> journal;
};

} // namespace orvel::testing
