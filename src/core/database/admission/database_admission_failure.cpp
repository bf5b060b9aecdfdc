/*
 * Builds one readable error text out of two caught exceptions, by rethrowing each and reading its
 * description.
 */
#include "core/database/admission/database_admission_failure.h"

namespace orvel {

QString DatabaseAdmissionFailure::describe(const std::exception_ptr &error)
{
    // Rethrowing is the way to reach the object behind an exception_ptr; the pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return describeError(caught);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The base class is initialised first, so both texts are made before the pointers are moved into
// the members.
DatabaseAdmissionFailure::DatabaseAdmissionFailure(std::exception_ptr primary,
                                                   std::exception_ptr cleanup)
    : OrvelError(QStringLiteral("DatabaseAdmissionFailure(primary: ") + describe(primary)
                 + QStringLiteral(", cleanup: ") + describe(cleanup) + QLatin1Char(')')),
      _primary(std::move(primary)), _cleanup(std::move(cleanup))
{
}

} // namespace orvel
