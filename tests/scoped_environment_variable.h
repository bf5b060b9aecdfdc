#pragma once

#include <QByteArray>
#include <optional>

namespace orvel::testing {

// Sets an environment variable (or removes it, for no value) while it lives; what was there
// before comes back afterwards.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char *name, const std::optional<QByteArray> &value)
        : _name(name), _previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        assign(value);
    }
    ~ScopedEnvironmentVariable() { assign(_previous); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    void assign(const std::optional<QByteArray> &value) const
    {
        if (value)
            qputenv(_name, *value);
        else
            qunsetenv(_name);
    }

    const char *_name;
    std::optional<QByteArray> _previous;
};

} // namespace orvel::testing
