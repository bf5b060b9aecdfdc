#include "core/database/handle/headless_widget_database_owner.h"

#include "core/errors/cleanup_failure.h"

namespace orvel {

HeadlessWidgetDatabaseOwner::HeadlessWidgetDatabaseOwner(Factory factory, QString label)
    : _factory(std::move(factory)), _label(std::move(label))
{
}

std::shared_ptr<SqlConnection> HeadlessWidgetDatabaseOwner::open()
{
    if (_database) {
        if (!_releasePending)
            return _database->open();
        releaseIdle();
    }
    std::unique_ptr<AppDatabase> database = _factory();
    try {
        database->acquireOwnerLease();
        auto connection = database->open();
        _database = std::move(database);
        return connection;
    } catch (...) {
        rethrowAfterCleanup(std::current_exception(), [&] {
            try {
                database->close();
            } catch (...) {
                // Kept with what could not be cleaned up; the next open starts with releaseIdle.
                _database = std::move(database);
                _releasePending = true;
                throw;
            }
        });
    }
}

void HeadlessWidgetDatabaseOwner::releaseIdle()
{
    if (!_database)
        return;
    _releasePending = true;
    _database->close(); // on failure the owner keeps the database and the pending release
    _database.reset();
    _releasePending = false;
}

} // namespace orvel
