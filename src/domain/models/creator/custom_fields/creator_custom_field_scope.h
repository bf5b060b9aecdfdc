#pragma once

#include <QString>
#include <optional>

namespace orvel {

// The kind of record a custom field belongs to: inventory devices, content ideas or
// collaborations.
enum class CreatorCustomFieldScope { inventory, idea, collaboration };

enum class CreatorCustomFieldType { text, number, date, singleSelect };

// Both enumerations are stored and sent by their value names.
class CreatorCustomFieldScopeCodec {
public:
    static QString name(CreatorCustomFieldScope scope);
    static std::optional<CreatorCustomFieldScope> fromName(const QString &name);
};

class CreatorCustomFieldTypeCodec {
public:
    static QString name(CreatorCustomFieldType type);
    static std::optional<CreatorCustomFieldType> fromName(const QString &name);
};

} // namespace orvel
