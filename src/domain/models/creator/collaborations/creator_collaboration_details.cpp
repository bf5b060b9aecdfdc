/*
 * Converts collaboration details to and from their JSON map and checks them against the field
 * rules. toMap and validate both start from canonical, so padded or blank input is written and
 * judged in the same form. fromMap rejects unknown keys and wrong types, normalizes the text and
 * ends in validate. toMap does not validate, so a caller that fills the struct by hand has to call
 * validate itself.
 */
#include "domain/models/creator/collaborations/creator_collaboration_details.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The keys fromMap accepts. They must match those toMap writes: a key added there but not here
// would make fromMap reject the map toMap produced.
const char *const kKeys[] = {"contact_name", "organization",  "notes",         "due_date",
                             "amount",       "currency_code", "payment_status"};

std::optional<QString> trimmedOrAbsent(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = trimUnicode(*text);
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Tests a trimmed copy but returns the text as given, so a date with a leading space stays padded
// and later fails the pattern in validate, while a blank one becomes absent.
std::optional<QString> untrimmedOrAbsent(const std::optional<QString> &text)
{
    return text && !trimUnicode(*text).isEmpty() ? text : std::nullopt;
}

// Counts a surrogate pair as one character and a lone surrogate as one too. A letter followed by a
// character outside the BMP has size 3 but counts as 2.
qsizetype codePoints(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return count;
}

bool isCalendarDate(const QString &text)
{
    // The \z anchor matches only at the very end; a $ would also let a trailing newline through.
    static const QRegularExpression shape(u"^[0-9]{4}-[0-9]{2}-[0-9]{2}\\z"_s);
    if (!shape.match(text).hasMatch())
        return false;
    // The pattern has fixed the positions and digits, so these conversions cannot fail.
    const int year = text.mid(0, 4).toInt();
    const int month = text.mid(5, 2).toInt();
    const int day = text.mid(8, 2).toInt();
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    // Century years are leap only when divisible by 400: 2000-02-29 passes and 1900-02-29 does
    // not.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int monthDays[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month was checked to be 1 to 12 above, which keeps this index inside the table.
    return day <= monthDays[month - 1];
}

void requireAtMost(const std::optional<QString> &text, const char *key, qsizetype limit)
{
    if (text && codePoints(*text) > limit)
        throw FormatError(QString::fromLatin1(key) + u" must be at most "_s + QString::number(limit) + u" characters"_s);
}

Json textOrNull(const std::optional<QString> &text) { return text ? Json(jsonString(*text)) : Json(nullptr); }

} // namespace

CreatorCollaborationDetails CreatorCollaborationDetails::canonical() const
{
    return CreatorCollaborationDetails{
        .contactName = trimmedOrAbsent(contactName),
        .organization = trimmedOrAbsent(organization),
        .notes = notes,
        .dueDate = untrimmedOrAbsent(dueDate),
        .amount = trimmedOrAbsent(amount),
        .currencyCode = trimmedOrAbsent(currencyCode),
        .paymentStatus = untrimmedOrAbsent(paymentStatus),
    };
}

Json CreatorCollaborationDetails::toMap() const
{
    const CreatorCollaborationDetails c = canonical();
    return Json{
        {"contact_name", textOrNull(c.contactName)},   {"organization", textOrNull(c.organization)},
        {"notes", jsonString(c.notes)},                {"due_date", textOrNull(c.dueDate)},
        {"amount", textOrNull(c.amount)},              {"currency_code", textOrNull(c.currencyCode)},
        {"payment_status", textOrNull(c.paymentStatus)},
    };
}

CreatorCollaborationDetails CreatorCollaborationDetails::fromMap(const Json &value)
{
    if (!value.is_object())
        throw FormatError(u"Creator collaboration details must be an object"_s);
    // Runs before any field is read, so an unknown key is reported ahead of a wrong type or value.
    for (const auto &[key, member] : value.items())
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char *known) { return key == known; })
            == std::end(kKeys))
            throw FormatError(u"Unknown creator collaboration details field: "_s + jsonText(key));
    // A missing key and a null both read as absent; any other value that is not a string throws
    // with the key's name.
    const auto optionalText = [&](const char *key) -> std::optional<QString> {
        const auto member = value.find(key);
        if (member == value.end() || member->is_null())
            return std::nullopt;
        if (!member->is_string())
            throw FormatError(QString::fromLatin1(key) + u" must be a string or null"_s);
        return jsonText(member->get<std::string>());
    };
    // notes is left out here and stays empty unless the map has the key.
    CreatorCollaborationDetails details{
        .contactName = trimmedOrAbsent(optionalText("contact_name")),
        .organization = trimmedOrAbsent(optionalText("organization")),
        .dueDate = untrimmedOrAbsent(optionalText("due_date")),
        .amount = trimmedOrAbsent(optionalText("amount")),
        .currencyCode = trimmedOrAbsent(optionalText("currency_code")),
        .paymentStatus = untrimmedOrAbsent(optionalText("payment_status")),
    };
    // Unlike the other fields, notes has no absent state, so an explicit null is an error while a
    // missing key leaves it empty.
    if (const auto notes = value.find("notes"); notes != value.end()) {
        if (!notes->is_string())
            throw FormatError(u"notes must be a string"_s);
        details.notes = jsonText(notes->get<std::string>());
    }
    details.validate();
    return details;
}

void CreatorCollaborationDetails::validate() const
{
    // One to twelve whole digits without leading zeros, then optionally a point with one or two
    // digits: "0.5" and "12.34" match, "007", "1." and "-1" do not.
    static const QRegularExpression amountPattern(u"^(?:0|[1-9][0-9]{0,11})(?:\\.[0-9]{1,2})?\\z"_s);
    static const QRegularExpression currencyPattern(u"^[A-Z]{3}\\z"_s);
    // Limits and patterns apply to the canonical values, so spaces around a contact name do not
    // count towards its 500, while those in notes do count.
    const CreatorCollaborationDetails c = canonical();
    requireAtMost(c.contactName, "contact_name", 500);
    requireAtMost(c.organization, "organization", 500);
    requireAtMost(c.notes, "notes", 20000);
    if (c.dueDate && !isCalendarDate(*c.dueDate))
        throw FormatError(u"due_date must be a valid YYYY-MM-DD calendar date"_s);
    if (c.amount && !amountPattern.match(*c.amount).hasMatch())
        throw FormatError(u"amount must be a non-negative decimal with up to 12 whole digits and 2 decimal digits"_s);
    if (c.currencyCode && !currencyPattern.match(*c.currencyCode).hasMatch())
        throw FormatError(u"currency_code must be three uppercase ASCII letters"_s);
    // The rule runs one way: a currency without an amount is accepted.
    if (c.amount && !c.currencyCode)
        throw FormatError(u"currency_code is required when amount is provided"_s);
    if (c.paymentStatus && *c.paymentStatus != u"unpaid"_s && *c.paymentStatus != u"partial"_s
        && *c.paymentStatus != u"paid"_s)
        throw FormatError(u"payment_status must be unpaid, partial, or paid"_s);
}

} // namespace orvel
