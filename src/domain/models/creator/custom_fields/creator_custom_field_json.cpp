/*
 * Holds the key check and whitespace test that keep the JSON readers strict, and builds the
 * messages for refused identifiers and display texts.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_json.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {

void requireCreatorFieldJsonKeys(const Json &json, std::initializer_list<const char *> keys)
{
    // The keys passed in must be distinct: equal counts plus the presence of each one then rule
    // out extras, so an object with three keys fails against two expected ones.
    bool exact = json.is_object() && json.size() == keys.size();
    for (const char *key : keys)
        exact = exact && json.contains(key);
    if (!exact)
        throw FormatError(u"Creator özel alan JSON alanları eksik veya desteklenmiyor."_s);
}

bool hasNoSurroundingWhitespace(const QString &text) { return trimUnicode(text) == text; }

QString creatorFieldIdentifierMessage(const QString &label, int limit)
{
    return label + u" 1–"_s + QString::number(limit)
        + u" Unicode karakter olmalı ve kenar boşluğu veya denetim karakteri içermemelidir."_s;
}

QString creatorFieldDisplayTextMessage(const QString &label) { return label + u" 1–200 Unicode karakter olmalıdır."_s; }

} // namespace orvel
