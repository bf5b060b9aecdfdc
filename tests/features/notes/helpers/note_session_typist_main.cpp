// A second process that types into an open note until it is killed, for the crash tests and
// as the other window of the two-window tests:
//   orvel_note_session_typist <note id> <text> [save]
// Opens the database of ORVEL_DATA_DIR, opens the note into a session with the event loop's
// timers, types the text at the end of its first column one character every 15 ms, prints
// "typed" after the last keystroke (with "save": saves the note, then prints "saved", or
// "unsaved" when the save failed) and keeps the event loop running.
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
    const bool save = argc == 4 && QByteArray(argv[3]) == "save";
    if (argc != 3 && !save)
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
        if (save)
            std::cout << (session->flush() ? "saved" : "unsaved") << std::endl;
        else
            std::cout << "typed" << std::endl;
    });
    keystrokes.start(15);
    return application.exec();
}
