#pragma once

#include "core/errors/errors.h"

#include <exception>

namespace orvel {

// A piece of work failed and the clean-up after it failed too; it carries both errors,
// so the clean-up failure is never lost. Its text is
// "DatabaseAdmissionFailure(primary: <work error>, cleanup: <clean-up error>)".
class DatabaseAdmissionFailure : public OrvelError {
public:
    DatabaseAdmissionFailure(std::exception_ptr primary, std::exception_ptr cleanup);

    const std::exception_ptr &primary() const noexcept { return _primary; }
    const std::exception_ptr &cleanup() const noexcept { return _cleanup; }

private:
    std::exception_ptr _primary;
    std::exception_ptr _cleanup;
};

// After `primary` failed: runs `cleanup`, then throws `primary`, or, when the clean-up
// failed as well, a DatabaseAdmissionFailure with both errors.
template <class Cleanup>
[[noreturn]] void rethrowAfterCleanup(const std::exception_ptr &primary, Cleanup &&cleanup)
{
    try {
        cleanup();
    } catch (...) {
        throw DatabaseAdmissionFailure(primary, std::current_exception());
    }
    std::rethrow_exception(primary);
}

// Runs `work`, then always `cleanup`. When both fail, throws a DatabaseAdmissionFailure
// with both errors; otherwise the one error there was.
template <class Work, class Cleanup>
void runWithCleanup(Work &&work, Cleanup &&cleanup)
{
    try {
        work();
    } catch (...) {
        rethrowAfterCleanup(std::current_exception(), cleanup);
    }
    cleanup();
}

} // namespace orvel
