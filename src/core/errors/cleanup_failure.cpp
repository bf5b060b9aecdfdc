/*
 * Composes the text of an error that carries two others.
 */
#include "core/errors/cleanup_failure.h"

namespace orvel {

// The base is initialised first, so both errors are described before their pointers are moved into
// the members.
DatabaseAdmissionFailure::DatabaseAdmissionFailure(std::exception_ptr primary,
                                                   std::exception_ptr cleanup)
    : OrvelError(QStringLiteral("DatabaseAdmissionFailure(primary: ")
                 + describeError(primary, QStringLiteral("unknown error")) + QStringLiteral(", cleanup: ")
                 + describeError(cleanup, QStringLiteral("unknown error")) + QLatin1Char(')')),
      _primary(std::move(primary)), _cleanup(std::move(cleanup))
{
}

} // namespace orvel
