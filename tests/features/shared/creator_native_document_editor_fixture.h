#pragma once

#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_document_test_store.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/view/creator_editor_viewport.h"
#include "features/shared/creator_native_document_editor.h"
#include "process_events_until.h"
#include "services/document_link/document_link_launcher.h"
#include "shared_components_fixture.h"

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
              store.saveFunction(), tasks, [](std::chrono::milliseconds, std::function<void()>) {})),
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

} // namespace orvel::testing
