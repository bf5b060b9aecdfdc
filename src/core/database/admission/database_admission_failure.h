#pragma once

#include "core/errors/errors.h"

#include <exception>

namespace orvel {

// A unit of work and the clean-up after it both failed; carries both errors.
// Its text is "DatabaseAdmissionFailure(primary: <work error>, cleanup: <clean-up error>)".
class DatabaseAdmissionFailure : public OrvelError {
public:
    DatabaseAdmissionFailure(std::exception_ptr primary, std::exception_ptr cleanup);

    const std::exception_ptr &primary() const noexcept { return _primary; }
    const std::exception_ptr &cleanup() const noexcept { return _cleanup; }

    // The text of any caught error, as describeError writes it.
    static QString describe(const std::exception_ptr &error);

    // Runs `work`, then always `cleanup`; when both fail, throws a
    // DatabaseAdmissionFailure with both errors, else the one error there was.
    template <class Work, class Cleanup>
    static void runWithCleanup(Work &&work, Cleanup &&cleanup);

private:
    std::exception_ptr _primary;
    std::exception_ptr _cleanup;
};

template <class Work, class Cleanup>
void DatabaseAdmissionFailure::runWithCleanup(Work &&work, Cleanup &&cleanup)
{
    std::exception_ptr primary;
    try {
        work();
    } catch (...) {
        primary = std::current_exception();
    }
    try {
        cleanup();
    } catch (...) {
        if (primary)
            throw DatabaseAdmissionFailure(primary, std::current_exception());
        throw;
    }
    if (primary)
        std::rethrow_exception(primary);
}

} // namespace orvel
