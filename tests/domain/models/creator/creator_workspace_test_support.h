#pragma once

#include "core/utils/json.h"

#include <QString>
#include <functional>

namespace orvel::workspace_test {

// A column weight of 15 digits; times ten it takes one byte more.
inline constexpr qint64 kWideLayoutWeight = 100000000000000;

// The UTF-8 bytes of the largest envelope `document` can travel in under `syncId`.
inline std::size_t envelopeBytes(const QString &syncId, const Json &document)
{
    const Json envelope = Json{{"payload_version", 1},
                               {"sync_id", jsonString(syncId)},
                               {"document", document},
                               {"created_at", "9999-12-31T23:59:59.999999Z"}};
    return writeJsonUtf8(envelope).size();
}

// The columns {"count", "weights"} of a layout whose size, as `bytesOf` measures it, is exactly
// `bytes`: wide weights, the first few widened by a digit to land on the byte.
inline Json columnsFilling(std::size_t bytes, const std::function<std::size_t(const Json &columns)> &bytesOf)
{
    Json columns = Json{{"count", 1}, {"weights", Json::array({1})}};
    // Each column adds 16 bytes; two fewer leave room for the digits of the count.
    const std::size_t count = (bytes - bytesOf(columns)) / 16 - 2;
    columns["count"] = count;
    columns["weights"] = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        columns["weights"].push_back(kWideLayoutWeight);
    const std::size_t missing = bytes - bytesOf(columns);
    for (std::size_t i = 0; i < missing; ++i)
        columns["weights"][i] = kWideLayoutWeight * 10;
    return columns;
}

} // namespace orvel::workspace_test
