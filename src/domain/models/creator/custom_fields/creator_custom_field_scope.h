#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// The kind of record a custom field belongs to: inventory devices, content ideas or
// collaborations.
enum class CreatorCustomFieldScope { inventory, idea, collaboration };

enum class CreatorCustomFieldType { text, number, date, singleSelect };

// Both enumerations are stored and sent by their value names.
template <>
struct EnumTable<CreatorCustomFieldScope> {
    static constexpr EnumEntry<CreatorCustomFieldScope> entries[] = {
        {CreatorCustomFieldScope::inventory, u"inventory"},
        {CreatorCustomFieldScope::idea, u"idea"},
        {CreatorCustomFieldScope::collaboration, u"collaboration"},
    };
};

template <>
struct EnumTable<CreatorCustomFieldType> {
    static constexpr EnumEntry<CreatorCustomFieldType> entries[] = {
        {CreatorCustomFieldType::text, u"text"},
        {CreatorCustomFieldType::number, u"number"},
        {CreatorCustomFieldType::date, u"date"},
        {CreatorCustomFieldType::singleSelect, u"singleSelect"},
    };
};

} // namespace orvel
