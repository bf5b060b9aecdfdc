#pragma once

#include <QString>
#include <optional>

namespace orvel {

// The production state of a content idea. `completed` is stored as "published"
// with the completion flag set.
enum class CreatorContentStatus { idea, planned, production, published, completed };

// The value names of CreatorContentStatus, as production stages store their base status.
class CreatorContentStatusCodec {
public:
    static QString name(CreatorContentStatus status);
    // The status named exactly `name`; nothing for any other text.
    static std::optional<CreatorContentStatus> fromName(const QString &name);
};

} // namespace orvel
