#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// One platform's share of a tracked time. The priority always lies in 1..5.
class CreatorPlatformAttribution {
public:
    // A priority outside 1..5 is limited to the nearest bound.
    CreatorPlatformAttribution(std::optional<qint64> platformId, QString name, qint64 priority, qint64 seconds);

    // Reads "platformId", "name", "priority" and "seconds", each absent (or null) or of
    // its type; another type throws TypeError. Defaults: "Bilinmeyen platform", 3, 0.
    static CreatorPlatformAttribution fromJson(const Json &map);
    // {"platformId", "name", "priority", "seconds"} in that order; no platform is null.
    Json toJson() const;

    const std::optional<qint64> &platformId() const { return _platformId; }
    const QString &name() const { return _name; }
    qint64 priority() const { return _priority; }
    qint64 seconds() const { return _seconds; }

    bool operator==(const CreatorPlatformAttribution &other) const = default;

private:
    std::optional<qint64> _platformId;
    QString _name;
    qint64 _priority;
    qint64 _seconds;
};

// The stored JSON list of `attributions`, "[]" for none.
QString encodeCreatorPlatformAttributions(const std::vector<CreatorPlatformAttribution> &attributions);

// Decodes a stored JSON list of attributions, one for each element that is a map
// (other elements are skipped). Text that is not JSON, a value that is not a list, or
// any element with a value of the wrong type gives an empty list.
std::vector<CreatorPlatformAttribution> decodeCreatorPlatformAttributions(const QString &text);

} // namespace orvel
