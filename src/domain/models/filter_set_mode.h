#pragma once

#include "core/utils/json.h"

#include <QString>

namespace orvel {

// How a filter set matches: every value, any value or none of them.
enum class FilterSetMode { all, any, none };

// JSON codes of FilterSetMode: the value's name.
class FilterSetModeCodec {
public:
    // The mode whose name equals `value`; FormatError for anything else.
    static FilterSetMode fromValue(const Json &value);
    static QString toValue(FilterSetMode mode);
};

} // namespace orvel
