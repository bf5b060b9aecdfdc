#pragma once

#include <cstddef>
#include <string>

namespace orvel::detail {

// A Json string keeps a UTF-16 surrogate that is not part of a pair as the three-byte
// sequence of its code (ED A0..BF xx), which well-formed UTF-8 never holds; the writer,
// the reader and the QString conversions share this form.

inline bool isSurrogateSequence(const unsigned char *bytes, std::size_t at, std::size_t size)
{
    return bytes[at] == 0xed && at + 2 < size && (bytes[at + 1] & 0xe0) == 0xa0;
}

inline unsigned surrogateOfSequence(const unsigned char *bytes, std::size_t at)
{
    return 0xd000u | ((bytes[at + 1] & 0x3fu) << 6) | (bytes[at + 2] & 0x3fu);
}

inline void appendSurrogateSequence(std::string &utf8, unsigned unit)
{
    utf8 += static_cast<char>(0xe0 | (unit >> 12));
    utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
    utf8 += static_cast<char>(0x80 | (unit & 0x3f));
}

} // namespace orvel::detail
