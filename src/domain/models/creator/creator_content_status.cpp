/*
 * Converts content statuses to and from their names through one shared table, so both directions
 * agree. Here completed keeps its own name, unlike in an idea's status column.
 */
#include "domain/models/creator/creator_content_status.h"

#include "domain/models/enum_names.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Built on the first call and then reused. A new status needs a row here and a larger size in both
// places.
const EnumNames<CreatorContentStatus, 5> &statusNames()
{
    static const EnumNames<CreatorContentStatus, 5> names{{
        {CreatorContentStatus::idea, u"idea"_s},
        {CreatorContentStatus::planned, u"planned"_s},
        {CreatorContentStatus::production, u"production"_s},
        {CreatorContentStatus::published, u"published"_s},
        {CreatorContentStatus::completed, u"completed"_s},
    }};
    return names;
}

} // namespace

QString CreatorContentStatusCodec::name(CreatorContentStatus status) { return enumName(statusNames(), status); }

std::optional<CreatorContentStatus> CreatorContentStatusCodec::fromName(const QString &name)
{
    return enumByName(statusNames(), name);
}

} // namespace orvel
