/*
 * Converts a filter set mode to and from its text; reading compares against the writer's output,
 * so the spellings live in one place.
 */
#include "domain/models/filter_set_mode.h"

#include "core/errors/errors.h"

namespace orvel {

FilterSetMode FilterSetModeCodec::fromValue(const Json &value)
{
    if (value.is_string()) {
        const QString code = jsonText(value.get<std::string>());
        // A new mode must be added here too, or its own text would be refused.
        for (FilterSetMode mode : {FilterSetMode::all, FilterSetMode::any, FilterSetMode::none})
            if (code == toValue(mode))
                return mode;
        throw FormatError(QStringLiteral("Unknown filter set mode: ") + code);
    }
    // A value that is not text appears in the message as JSON, for example 3 or null.
    throw FormatError(QStringLiteral("Unknown filter set mode: ") + writeJson(value));
}

QString FilterSetModeCodec::toValue(FilterSetMode mode)
{
    switch (mode) {
    case FilterSetMode::all: return QStringLiteral("all");
    case FilterSetMode::any: return QStringLiteral("any");
    case FilterSetMode::none: return QStringLiteral("none");
    }
    return QStringLiteral("all");
}

} // namespace orvel
