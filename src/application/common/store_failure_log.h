#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace orvel {

// Where the errors go whose own text no user should read (a write the database refused):
// the screens show a Turkish message instead, and the text is kept here for whoever looks
// into the failure. The program points it at the diagnostics log; until then, and after it
// lets go, nothing is kept. Safe to call from any thread; the sink is called under the
// registration lock, so it must not call back into the log.
class StoreFailureLog {
public:
    using Sink = std::function<void(const std::exception_ptr &error)>;

    // A later sink replaces an earlier one; an empty one lets go.
    static void setSink(Sink sink);
    static void record(const std::exception_ptr &error);
};

} // namespace orvel
