#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// What a workflow package item defines; stored by name.
enum class CreatorWorkflowItemKind { inventoryCategory, productionStage, template_ };

template <>
struct EnumTable<CreatorWorkflowItemKind> {
    static constexpr EnumEntry<CreatorWorkflowItemKind> entries[] = {
        {CreatorWorkflowItemKind::inventoryCategory, u"inventoryCategory"},
        {CreatorWorkflowItemKind::productionStage, u"productionStage"},
        {CreatorWorkflowItemKind::template_, u"template"},
    };
};

} // namespace orvel
