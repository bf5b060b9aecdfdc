#pragma once

#include <QString>
#include <optional>

namespace orvel {

// The one rule of every sync password field: 12 to 128 bytes of UTF-8 (the server counts bytes,
// so a Turkish letter counts two). Returns the error text, or nothing when the password fits.
std::optional<QString> syncPasswordValidator(const std::optional<QString> &value);

} // namespace orvel
