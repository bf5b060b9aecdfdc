// A second process that types into a creator document until it is killed, for the crash tests:
//   orvel_recovery_journal <idea id>
// Opens the database of ORVEL_DATA_DIR, binds an editing session to the idea as it is stored,
// prints "session <id>" and then stages one more character every 100 ms on the real event
// loop's timers, printing "staged <n>" after each: the n-th stage holds n characters.
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "data/repositories/sqlite_document_recovery_store.h"
#include "domain/document/creator_revision_projection.h"
#include "services/recovery/document_recovery_journal.h"

#include <QCoreApplication>
#include <QTimer>
#include <iostream>

using namespace orvel;

namespace {

DocumentRevisionSnapshot typedDocument(int characters, const QString &title)
{
    return DocumentRevisionSnapshot(
        {DocumentRevisionColumn({DocumentRevisionBlock(QStringLiteral("draft:c1:1"), std::nullopt, 0,
                                                       QString(characters, u'x'), DocumentRevisionBlockType::paragraph,
                                                       false, Instant::utc(2024, 3, 2, 9), 3, std::nullopt)},
                                1.0)},
        title);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const qint64 ideaId = QByteArray(argv[1]).toLongLong();
    AppDatabase database(DatabaseMigrations::schema());
    SqliteDocumentRecoveryStore store(database);
    const auto [idea, tasks] = database.read([&](SqlConnection &db) {
        QList<CreatorIdeaTask> rows;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT * FROM creator_idea_tasks WHERE idea_id = ?"), {ideaId}))
            rows.append(CreatorIdeaTask::fromDatabaseMap(row));
        return std::pair(CreatorContentIdea::fromDatabaseMap(
                             db.query(QStringLiteral("SELECT * FROM creator_content_ideas WHERE id = ?"), {ideaId}).front()),
                         rows);
    });
    const DocumentRevisionSnapshot loaded =
        creatorCanonicalRevision(std::nullopt, idea.markdownBody(), tasks, idea.title());
    DocumentRecoveryJournal journal(store.bindCreatorEditor(loaded, std::nullopt, tasks, 0, idea), store);
    std::cout << "session " << journal.session().sessionId().toStdString() << std::endl;

    int characters = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        journal.stage(typedDocument(++characters, idea.title()));
        std::cout << "staged " << characters << std::endl;
    });
    typing.start(100);
    return application.exec();
}
