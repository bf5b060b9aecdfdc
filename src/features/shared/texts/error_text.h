#pragma once

#include <QString>
#include <exception>

namespace orvel {

// What a screen shows of an error: its own message, never the name of its type in front.
QString errorText(const std::exception_ptr &error);

} // namespace orvel
