#pragma once

#include "core/database/restore/database_restore_observation.h"
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_document_recovery_store.h"
#include "domain/document/creator_revision_projection.h"
#include "domain/sync/sync_change.h"
#include "qstring_printing.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace orvel::testing {

// A content idea with three blocks on a real schema-91 file, the recovery store over it with a
// clock that moves a millisecond per read, and the state an editor loads to bind a session.
class DocumentRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        idea = data.idea(QStringLiteral("Video planı"));
        intro = data.block(idea, QStringLiteral("Giriş"), std::nullopt, 1.0);
        shot = data.block(idea, QStringLiteral("Çekim"), intro, 1.0);
        edit = data.block(idea, QStringLiteral("Kurgu"), std::nullopt, 2.0);
    }

    CreatorContentIdea storedIdea()
    {
        return CreatorContentIdea::fromDatabaseMap(
            db.query(QStringLiteral("SELECT * FROM creator_content_ideas WHERE id = ?"), {idea}).front());
    }
    QList<CreatorIdeaTask> storedTasks(std::optional<qint64> ideaId = std::nullopt)
    {
        QList<CreatorIdeaTask> tasks;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT * FROM creator_idea_tasks WHERE idea_id = ? ORDER BY id"),
                                          {ideaId.value_or(idea)}))
            tasks.append(CreatorIdeaTask::fromDatabaseMap(row));
        return tasks;
    }
    std::optional<QString> storedLayoutText()
    {
        const SqlValue text = db.value(QStringLiteral("SELECT document_json FROM creator_workspace_documents WHERE sync_id = ?"),
                                       {QStringLiteral("creator-layout:") + storedIdea().syncId().value_or(QString())});
        return text.isText() ? std::optional<QString>(text.toText()) : std::nullopt;
    }
    // The document as the database holds it, as an editor loads it.
    DocumentRevisionSnapshot storedSnapshot()
    {
        const std::optional<QString> layout = storedLayoutText();
        const CreatorContentIdea loaded = storedIdea();
        return creatorCanonicalRevision(layout ? std::optional<Json>(parseJson(*layout)) : std::nullopt,
                                        loaded.markdownBody(), storedTasks(), loaded.title());
    }
    DocumentDraftSession bind()
    {
        return store.bindCreatorEditor(storedSnapshot(), storedLayoutText(), storedTasks(), store.restoreGeneration(),
                                       storedIdea());
    }
    // A one-block document of `text` titled like the idea, as an editor stages it; `syncId`
    // gives the block the identity a save assigned.
    static DocumentRevisionSnapshot typed(const QString &text, const QString &title = QStringLiteral("Video planı"),
                                          const std::optional<QString> &syncId = std::nullopt)
    {
        const QString key = syncId ? QStringLiteral("persisted:") + *syncId : QStringLiteral("draft:c1:1");
        return DocumentRevisionSnapshot(
            {DocumentRevisionColumn({DocumentRevisionBlock(key, syncId, 0, text, DocumentRevisionBlockType::paragraph,
                                                           false, Instant::utc(2024, 3, 2, 9), 3, std::nullopt)},
                                    1.0)},
            title);
    }
    // `text` as read back after its save.
    static DocumentRevisionSnapshot saved(const QString &text)
    {
        return typed(text, QStringLiteral("Video planı"), QStringLiteral("device:1"));
    }
    // A change pulled from a peer; each one a new server event.
    SyncChange remoteChange(const QString &entityType, const QString &syncId, Json payload,
                            const QString &operation = QStringLiteral("upsert"))
    {
        SyncChange change;
        change.syncId = syncId;
        change.entityType = entityType;
        change.entityKey = syncId;
        change.operation = operation;
        change.clientChangedAt = Instant::utc(2024, 3, 5, 8);
        change.payload = operation == QStringLiteral("delete") ? Json() : std::move(payload);
        change.serverEventId = ++serverEvents;
        change.sourceDeviceId = QStringLiteral("peer");
        change.sourceRequestId = QStringLiteral("request-") + QString::number(serverEvents);
        return change;
    }
    QString syncIdOf(qint64 task)
    {
        return db.value(QStringLiteral("SELECT sync_id FROM creator_idea_tasks WHERE id = ?"), {task}).toText();
    }
    void restoreDatabase()
    {
        const QString backup = QFileInfo(db.database().databaseFilePath()).dir().filePath(QStringLiteral("backup.sqlite"));
        db.database().createConsistentBackup(backup);
        db.database().restoreFromBackup(backup, std::make_shared<DatabaseRestoreObservation>());
    }
    // Every row of the recovery tables and the creator document, to compare around a refusal.
    QStringList dump()
    {
        QStringList lines;
        for (const char *table : {"local_document_drafts", "local_document_revisions", "local_document_snapshot_blobs",
                                  "local_document_sync_conflicts", "creator_content_ideas", "creator_idea_tasks",
                                  "creator_workspace_documents"})
            lines << data.dump(QString::fromLatin1(table));
        return lines;
    }
    qint64 rows(const QString &table) { return db.count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

    PlannerTestDatabase db;
    CreatorTestData data{db};
    qint64 ticks = 0;
    Clock clock = [this] { return Instant::utc(2024, 3, 4, 10).addMicroseconds(1000 * ++ticks); };
    SqliteDocumentRecoveryStore store{db.database(), clock};
    qint64 idea = 0, intro = 0, shot = 0, edit = 0;
    qint64 serverEvents = 0;
};

} // namespace orvel::testing
