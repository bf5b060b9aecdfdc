/*
 * Decides what a custom field may hold and how the option lists of two versions of a field
 * combine. Typed input goes through normalization, which yields either no value or a text that
 * validation accepts, while values already in stored form are only validated and never changed.
 * Both paths branch on the field type and share the length, date and option checks. Merging stands
 * apart from values: it keeps the stored options alive, so that values which refer to them still
 * pass the option check.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_rules.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/models/creator/custom_fields/creator_custom_field_text.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qsizetype kMaxTextCodePoints = 4000;
constexpr qsizetype kMaxNumberLength = 128;

void checkTextLength(const QString &text)
{
    if (unicodeCodePointCount(text) > kMaxTextCodePoints)
        throw FormatError(u"Özel alan metni çok uzun."_s);
}

void checkDate(const QString &text)
{
    // The pattern ends in \z because $ would also match before a final line break and let
    // "2024-05-01\n" through.
    static const QRegularExpression shape(u"^([0-9]{4})-([0-9]{2})-([0-9]{2})\\z"_s);
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        throw FormatError(u"Özel alan tarihi YYYY-AA-GG olmalıdır."_s);
    const int year = match.captured(1).toInt();
    // The pattern fixes only the digits, so the calendar decides the rest: 2024-02-29 passes,
    // while 2023-02-29 and year 0000 fail.
    if (year < 1 || !QDate(year, match.captured(2).toInt(), match.captured(3).toInt()).isValid())
        throw FormatError(u"Özel alan takvim tarihi geçersiz."_s);
}

void checkOption(const CreatorCustomFieldDefinition &definition, const QString &value)
{
    const auto &options = definition.options();
    if (std::none_of(options.begin(), options.end(), [&](const auto &option) { return option.id() == value; }))
        throw FormatError(u"Özel alan seçeneği bilinmiyor."_s);
}

bool isCanonicalNumber(const QString &text)
{
    static const QRegularExpression canonical(u"^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?\\z"_s);
    // The pattern alone would accept "-0", which would give zero a second spelling. "-0.0" needs
    // no special case, since a fraction must end in a nonzero digit.
    return text != u"-0"_s && canonical.match(text).hasMatch();
}

// Takes text that is already trimmed and works on digits only, so no precision is lost to a
// floating-point type. A point or comma is read as the decimal separator: "1.500" becomes "1.5",
// and "1.000,5" is refused because only one separator may appear.
QString normalizeNumber(const QString &text)
{
    static const QRegularExpression shape(u"^([+-]?)([0-9]+)(?:[.,]([0-9]+))?\\z"_s);
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        throw FormatError(u"Özel alan sayısı geçersiz."_s);
    QString integer = match.captured(2);
    while (integer.size() > 1 && integer.front() == u'0')
        integer.remove(0, 1);
    QString fraction = match.captured(3);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    // Decided after the zeros are stripped, so that "-0,00" loses its sign and becomes "0", while
    // "-0,5" keeps it.
    const bool isZero = integer == u"0"_s && fraction.isEmpty();
    QString result = (match.captured(1) == u"-"_s && !isZero) ? u"-"_s : QString();
    result += integer;
    if (!fraction.isEmpty())
        result += u'.' + fraction;
    // Measured on the result, so padding zeros do not count towards the limit but a minus sign and
    // the point do.
    if (result.size() > kMaxNumberLength)
        throw FormatError(u"Özel alan sayısı çok uzun."_s);
    return result;
}

} // namespace

void validateCreatorCustomFieldValue(const CreatorCustomFieldDefinition &definition,
                                     const std::optional<QString> &value)
{
    if (!value)
        return;
    // A cleared field is stored as no value, so an empty text is refused for every type.
    if (value->isEmpty())
        throw FormatError(u"Özel alan değeri boş olamaz."_s);
    switch (definition.fieldType()) {
    case CreatorCustomFieldType::text:
        checkTextLength(*value);
        return;
    case CreatorCustomFieldType::number:
        if (!isCanonicalNumber(*value))
            throw FormatError(u"Özel alan sayısı kanonik değil."_s);
        if (value->size() > kMaxNumberLength)
            throw FormatError(u"Özel alan sayısı çok uzun."_s);
        return;
    case CreatorCustomFieldType::date:
        checkDate(*value);
        return;
    case CreatorCustomFieldType::singleSelect:
        checkOption(definition, *value);
        return;
    }
}

std::optional<QString> normalizeCreatorCustomFieldInput(const CreatorCustomFieldDefinition &definition,
                                                        const QString &input)
{
    // Text is kept exactly as typed, so a text of spaces alone is a value, whereas for numbers and
    // dates the same input trims to nothing and clears the field.
    switch (definition.fieldType()) {
    case CreatorCustomFieldType::text:
        if (input.isEmpty())
            return std::nullopt;
        checkTextLength(input);
        return input;
    case CreatorCustomFieldType::number: {
        const QString trimmed = trimUnicode(input);
        if (trimmed.isEmpty())
            return std::nullopt;
        return normalizeNumber(trimmed);
    }
    case CreatorCustomFieldType::date: {
        const QString trimmed = trimUnicode(input);
        if (trimmed.isEmpty())
            return std::nullopt;
        checkDate(trimmed);
        return trimmed;
    }
    case CreatorCustomFieldType::singleSelect:
        if (input.isEmpty())
            return std::nullopt;
        checkOption(definition, input);
        return input;
    }
    // Reached only for a type outside the four enumerators, since each case returns or throws.
    return std::nullopt;
}

CreatorCustomFieldDefinition mergeCreatorCustomFieldOptions(const CreatorCustomFieldDefinition &incoming,
                                                            const CreatorCustomFieldDefinition &stored)
{
    if (incoming.syncId() != stored.syncId() || incoming.scope() != stored.scope()
        || incoming.fieldType() != stored.fieldType() || !incoming.createdAt().isAtSameMomentAs(stored.createdAt()))
        throw FormatError(u"Özel alanın kimliği, kayıt türü veya alan türü değiştirilemez."_s);
    // For an id known to both sides the incoming label and archived flag win; the stored option is
    // not consulted.
    QSet<QString> known;
    for (const CreatorCustomFieldOption &option : incoming.options())
        known.insert(option.id());
    std::vector<CreatorCustomFieldOption> missing;
    for (const CreatorCustomFieldOption &option : stored.options())
        if (!known.contains(option.id()))
            missing.push_back(option);
    if (missing.empty())
        return incoming;
    // Sorting makes the result independent of the stored order: incoming [b] with stored [c, a, b]
    // gives [b, a, c].
    std::sort(missing.begin(), missing.end(), [](const auto &a, const auto &b) { return a.id() < b.id(); });
    std::vector<CreatorCustomFieldOption> merged = incoming.options();
    // Checked before copyWith, whose constructor would report the same excess as an ArgumentError.
    // With 150 incoming and 60 missing options the sum of 210 is refused.
    if (merged.size() + missing.size() > 200)
        throw FormatError(u"Birleşen özel alan seçenekleri 200 sınırını aşıyor."_s);
    merged.insert(merged.end(), missing.begin(), missing.end());
    return incoming.copyWith({.options = std::move(merged)});
}

} // namespace orvel
