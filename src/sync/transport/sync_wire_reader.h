#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace orvel {

// One object of a sync answer, checked as a whole on construction (an object, every required key,
// no other key) and then read key by key. Every refusal is a FormatError whose message is the
// context, for a field "." and the key, and the rule's fixed text.
class SyncWireObject {
public:
    using Keys = std::initializer_list<std::string_view>;

    SyncWireObject(const Json &value, const QString &context, Keys required, Keys optional = {});

    // An object whose keys are not checked (details of an audit event, a payload).
    static const Json &object(const Json &value, const QString &context);

    QString string(const char *key) const;
    std::optional<QString> nullableString(const char *key) const;
    qint64 integer(const char *key) const;
    bool boolean(const char *key) const;
    Instant date(const char *key) const;
    const Json &list(const char *key) const;

    bool has(const char *key) const;
    bool isNull(const char *key) const;
    const Json &value(const char *key) const;
    [[noreturn]] void fail(const char *key, const QString &text) const;
    const QString &context() const { return _context; }

private:
    const Json &_json;
    QString _context;
};

} // namespace orvel
