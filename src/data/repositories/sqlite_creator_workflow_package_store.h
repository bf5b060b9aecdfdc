#pragma once

#include "core/utils/json.h"
#include "domain/repositories/creator_workflow_package_store.h"

namespace orvel {

class AppDatabase;
class SqlConnection;

// The workflow packages and their applications. Only the sync apply store writes them,
// through the two installs inside its own transaction.
class SqliteCreatorWorkflowPackageStore : public CreatorWorkflowPackageStore {
public:
    explicit SqliteCreatorWorkflowPackageStore(AppDatabase &database) : _database(database) {}

    QList<CreatorWorkflowPackageSummary> loadSummaries() override;

    // Reads the package JSON whole before anything is written, so a malformed or unknown
    // part refuses the package; then stores it under its sync id unless the stored row is
    // already exactly this package. Whether a row was written.
    static bool installPackageInTransaction(SqlConnection &transaction, const Json &packageJson);
    // The same for an application, stored under its derived sync id.
    static bool installApplicationInTransaction(SqlConnection &transaction, const Json &applicationJson);

private:
    AppDatabase &_database;
};

} // namespace orvel
