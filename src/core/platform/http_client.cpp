/*
 * Finds a header by linear search: the first of several equal names wins, and the comparison is
 * case-sensitive.
 */
#include "core/platform/http_client.h"

namespace orvel {

std::optional<QByteArray> HttpResponseHead::header(const QByteArray &lowerCaseName) const
{
    for (const auto &[name, value] : headers)
        if (name == lowerCaseName)
            return value;
    return std::nullopt;
}

} // namespace orvel
