// A second process that types into an open creator document workspace until it is killed, for
// the crash test and as the other window of the two-window test:
//   orvel_creator_workspace_typist <idea id> <text> [save]
// Opens the database of ORVEL_DATA_DIR, opens the idea's workspace with its recovery ports in
// a window, types the text at the end of the first column one character every 15 ms, prints
// "typed" after the last keystroke (with "save": saves the document, then prints "saved", or
// "unsaved" when the save failed) and keeps the event loop running.
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "domain/repositories/creator_repository.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/document_editing_session.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/creator/workspace/open_creator_document_workspace.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/store_providers.h"
#include "process_events_until.h"

#include <QApplication>
#include <QTimer>
#include <iostream>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const bool save = argc == 4 && QByteArray(argv[3]) == "save";
    if (argc != 3 && !save)
        return 2;
    using namespace orvel;
    AppDatabase database(DatabaseMigrations::schema());
    ProviderContainer container{{appDatabaseBinding(database)}};
    const qint64 ideaId = QString::fromUtf8(argv[1]).toLongLong();
    const auto rows = database.exclusive([&](SqlConnection &db) {
        return db.query(QStringLiteral("SELECT * FROM creator_content_ideas WHERE id = ?"), {ideaId});
    });
    if (rows.empty())
        return 3;
    const CreatorContentIdea idea = CreatorContentIdea::fromDatabaseMap(rows.front());
    const auto detail = container.read(creatorRepositoryProvider)->loadIdeaDetail(ideaId);
    CreatorDocumentWorkspace workspace(
        creatorDocumentWorkspaceParameters(container, idea, QList<CreatorIdeaTask>(detail.tasks.begin(), detail.tasks.end())));
    workspace.resize(1000, 700);
    workspace.show();
    // The workspace reads its document off the window's thread and builds its columns after.
    if (!orvel::testing::processEventsUntil([&] { return !workspace.isLoading(); }, 10000))
        return 4;
    CreatorNativeDocumentEditor *editor = workspace.paneEditor(0);
    if (!editor)
        return 4;
    EditorDocumentController &controller = editor->session().document();
    controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));

    const QString text = QString::fromUtf8(argv[2]);
    qsizetype typed = 0;
    QTimer keystrokes;
    QObject::connect(&keystrokes, &QTimer::timeout, [&] {
        controller.replaceSelection(QString(text[typed++]));
        if (typed < text.size())
            return;
        keystrokes.stop();
        if (save)
            std::cout << (workspace.flush() ? "saved" : "unsaved") << std::endl;
        else
            std::cout << "typed" << std::endl;
    });
    keystrokes.start(15);
    return application.exec();
}
