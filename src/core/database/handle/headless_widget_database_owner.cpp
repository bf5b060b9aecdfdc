#include "core/database/handle/headless_widget_database_owner.h"

#include "core/database/admission/database_admission_failure.h"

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
    std::optional<DatabaseProcessLease> lease;
    try {
        lease = database->acquireOwnerLease();
        auto connection = database->open();
        _database = std::move(database);
        _lease = lease;
        return connection;
    } catch (...) {
        const std::exception_ptr first = std::current_exception();
        std::exception_ptr cleanup;
        try {
            database->close();
        } catch (...) {
            cleanup = std::current_exception();
        }
        if (lease && !cleanup) {
            try {
                lease->release();
            } catch (...) {
                cleanup = std::current_exception();
            }
        }
        if (!cleanup)
            throw;
        if (lease) {
            try {
                lease->release();
            } catch (...) {
                cleanup = std::make_exception_ptr(
                    DatabaseAdmissionFailure(cleanup, std::current_exception()));
            }
        }
        // Keep what could not be cleaned up; the next open starts with releaseIdle.
        _database = std::move(database);
        _lease = lease;
        _releasePending = true;
        throw DatabaseAdmissionFailure(first, cleanup);
    }
}

void HeadlessWidgetDatabaseOwner::releaseIdle()
{
    if (!_database && !_lease)
        return;
    _releasePending = true;
    if (_database) {
        try {
            _database->close();
        } catch (...) {
            const std::exception_ptr closeError = std::current_exception();
            if (_lease) {
                try {
                    _lease->release();
                } catch (...) {
                    throw DatabaseAdmissionFailure(closeError, std::current_exception());
                }
            }
            throw;
        }
    }
    if (_lease)
        _lease->release();
    _database.reset();
    _lease.reset();
    _releasePending = false;
}

} // namespace orvel
