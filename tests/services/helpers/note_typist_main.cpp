// A second process that types into an open note until it is killed, for the draft journal's
// crash test:
//   orvel_note_typist
// Opens the database of ORVEL_DATA_DIR, creates a note and, with the real event loop's
// timers, stages one more character every 100 ms for 5 s through the draft journal. For
// each key it prints "key <count> <steady clock ms>" once the key is staged.
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "data/repositories/sqlite_notes_store.h"
#include "services/notes/note_draft_journal.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

orvel::TextDocumentContent typedText(const QString &text)
{
    using namespace orvel;
    return TextDocumentContent({TextDocumentColumn(u"k-col"_s, 1.0,
                                                   {TextDocumentBlock(u"k-1"_s, 0, text,
                                                                      TextDocumentBlockType::paragraph, false,
                                                                      Instant::utc(2024, 3, 1))})});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    using namespace orvel;
    AppDatabase database(DatabaseMigrations::schema());
    SqliteNotesStore store(database);
    const NotesStoreSession binding = store.bind();
    const NoteDocument note = store.createDocument(binding, typedText(QString()), std::nullopt, u"Yazı"_s);
    NoteDraftJournal journal(store, store.bindDraft(binding, note.summary));

    QString text;
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    keys.setInterval(100);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (text.size() == 50) {
            keys.stop();
            return;
        }
        text += u'a';
        journal.stage(note.summary, typedText(text));
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::cout << "key " << text.size() << ' '
                  << std::chrono::duration_cast<std::chrono::milliseconds>(now).count() << std::endl;
    });
    keys.start();
    return application.exec();
}
