#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace orvel {

// A random version-4 UUID as 36 lower-case characters, from the system's secure source.
QString newUuidV4();
// `count` of them from one draw of the source, for a batch that needs an id per row.
std::vector<QString> newUuidsV4(std::size_t count);

// 32 lower-case hex digits of secure random bytes (device ids, sync id suffixes).
QString randomHex32();

} // namespace orvel
