#include "core/errors/cleanup_failure.h"

namespace orvel {
namespace {

QString describeCaught(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return describeError(caught);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

DatabaseAdmissionFailure::DatabaseAdmissionFailure(std::exception_ptr primary,
                                                   std::exception_ptr cleanup)
    : OrvelError(QStringLiteral("DatabaseAdmissionFailure(primary: ") + describeCaught(primary)
                 + QStringLiteral(", cleanup: ") + describeCaught(cleanup) + QLatin1Char(')')),
      _primary(std::move(primary)), _cleanup(std::move(cleanup))
{
}

} // namespace orvel
