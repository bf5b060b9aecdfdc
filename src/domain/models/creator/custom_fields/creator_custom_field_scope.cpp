/*
 * Translates the scopes and types of custom fields to names and back. Each enumeration has one
 * table that serves both directions, so writing and reading cannot drift apart.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_scope.h"

#include "domain/models/enum_names.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const EnumNames<CreatorCustomFieldScope, 3> &scopeNames()
{
    // Built on the first call and then shared, so no other static object can meet it unbuilt. The
    // count is part of the type: a new scope needs a row here and a larger number in both places.
    static const EnumNames<CreatorCustomFieldScope, 3> names{{
        {CreatorCustomFieldScope::inventory, u"inventory"_s},
        {CreatorCustomFieldScope::idea, u"idea"_s},
        {CreatorCustomFieldScope::collaboration, u"collaboration"_s},
    }};
    return names;
}

const EnumNames<CreatorCustomFieldType, 4> &typeNames()
{
    // The header's EnumTable spells the same names, so a new type has to be added to both.
    static const EnumNames<CreatorCustomFieldType, 4> names{{
        {CreatorCustomFieldType::text, u"text"_s},
        {CreatorCustomFieldType::number, u"number"_s},
        {CreatorCustomFieldType::date, u"date"_s},
        {CreatorCustomFieldType::singleSelect, u"singleSelect"_s},
    }};
    return names;
}

} // namespace

QString CreatorCustomFieldScopeCodec::name(CreatorCustomFieldScope scope) { return enumName(scopeNames(), scope); }

std::optional<CreatorCustomFieldScope> CreatorCustomFieldScopeCodec::fromName(const QString &name)
{
    return enumByName(scopeNames(), name);
}

QString CreatorCustomFieldTypeCodec::name(CreatorCustomFieldType type) { return enumName(typeNames(), type); }

std::optional<CreatorCustomFieldType> CreatorCustomFieldTypeCodec::fromName(const QString &name)
{
    return enumByName(typeNames(), name);
}

} // namespace orvel
