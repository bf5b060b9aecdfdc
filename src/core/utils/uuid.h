#pragma once

#include <QString>

namespace orvel {

// A random version-4 UUID as 36 lower-case characters, from the system's secure source.
QString newUuidV4();

// 32 lower-case hex digits of secure random bytes (device ids, sync id suffixes).
QString randomHex32();

} // namespace orvel
