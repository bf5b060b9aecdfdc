// A second process that types into an open note until it is killed, for the crash tests:
//   orvel_note_session_typist <note id> <text>
// Opens the database of ORVEL_DATA_DIR, opens the note into a session with the event loop's
// timers, types the text at the end of its first column one character every 15 ms, prints
// "typed" after the last keystroke and keeps the event loop running.
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/session/note_document_session.h"

#include <QCoreApplication>
#include <QTimer>
#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    using namespace orvel;
    AppDatabase database(DatabaseMigrations::schema());
    SqliteNotesStore store(database);
    auto session = NoteDocumentSession::open(store.bind(), QString::fromUtf8(argv[1]), store);
    EditorDocumentController &controller = session->columnAt(0).controller();
    controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));

    const QString text = QString::fromUtf8(argv[2]);
    qsizetype typed = 0;
    QTimer keystrokes;
    QObject::connect(&keystrokes, &QTimer::timeout, [&] {
        controller.replaceSelection(QString(text[typed++]));
        if (typed < text.size())
            return;
        keystrokes.stop();
        std::cout << "typed" << std::endl;
    });
    keystrokes.start(15);
    return application.exec();
}
