#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/creator_workspace_store.h"

namespace orvel {

class AppDatabase;
class SqlConnection;

// The template library and the column layouts in `creator_workspace_documents`, and the
// editor positions in `app_settings`. Documents are stored and compared as their callers give
// them; only the workspace document rules look inside.
class SqliteCreatorWorkspaceStore : public CreatorWorkspaceStore {
public:
    explicit SqliteCreatorWorkspaceStore(AppDatabase &database, Clock clock = systemClock);

    std::optional<Json> read(const QString &key) override;
    void write(const QString &key, const Json &value, const std::optional<Json> &expected) override;
    void validateLayout(qint64 ideaId, const Json &value) override;

    // The layout branches of read and write inside the caller's transaction, taking no lock.
    std::optional<Json> readLayoutInTransaction(SqlConnection &transaction, qint64 ideaId);
    void writeLayoutInTransaction(SqlConnection &transaction, qint64 ideaId, const Json &value,
                                  const std::optional<Json> &expected);

private:
    void _writeTemplates(SqlConnection &db, const Json &value, const std::optional<Json> &expected);
    void _writePosition(SqlConnection &db, const QString &key, const Json &value, const std::optional<Json> &expected);
    void _upsert(SqlConnection &db, const QString &syncId, const Json &document);

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
