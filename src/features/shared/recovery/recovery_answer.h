#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace orvel {

// How a recovery dialog's host answers one request: once, with a value or a failure.
template <class T>
using RecoveryAnswer = std::function<void(std::optional<T> value, std::exception_ptr failure)>;

// Runs `work` and answers `done` with its value or with what it threw.
template <class T, class Work>
void answerRecovery(const RecoveryAnswer<T> &done, Work work)
{
    std::optional<T> value;
    try {
        value = work();
    } catch (...) {
        done(std::nullopt, std::current_exception());
        return;
    }
    done(std::move(value), nullptr);
}

} // namespace orvel
