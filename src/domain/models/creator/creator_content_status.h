#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// The production state of a content idea. `completed` is stored as "published"
// with the completion flag set.
enum class CreatorContentStatus { idea, planned, production, published, completed };

// The value names, as production stages store their base status; the labels name an idea's
// production state where it has no stage of its own.
template <>
struct EnumTable<CreatorContentStatus> {
    static constexpr EnumEntry<CreatorContentStatus> entries[] = {
        {CreatorContentStatus::idea, u"idea", u"Fikir"},
        {CreatorContentStatus::planned, u"planned", u"Planlanan"},
        {CreatorContentStatus::production, u"production", u"Üretimde"},
        {CreatorContentStatus::published, u"published", u"Yayında"},
        {CreatorContentStatus::completed, u"completed", u"Tamamlandı"},
    };
};

} // namespace orvel
