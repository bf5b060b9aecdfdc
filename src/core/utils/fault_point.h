#pragma once

#include <QString>

namespace orvel {

enum class FaultAction {
    throwError,      // the point throws StateError("Fault point <name>")
    exitProcess,     // the point ends the process at once with exit code 86
    throwUnexpected, // the point throws std::runtime_error("Fault point <name>"), an error outside our family
};

// Named steps where tests inject a failure or a crash. Inert unless armed: by
// FaultPoints::arm in this process, or for a child process through the variable
// ORVEL_FAULT_POINTS ("name=throw,other=exit"), read on first use.
void faultPoint(const char *name);

class FaultPoints {
public:
    static constexpr int exitCode = 86;

    // Arms `name` for its next `count` hits, after letting `skip` hits pass.
    static void arm(const QString &name, FaultAction action, int count = 1, int skip = 0);
    static void clear();
};

} // namespace orvel
