/*
 * Turns collaboration values into Turkish display text and checks what the editor collects. The
 * field checks take text as typed, trim it and accept blank optional fields; the draft check takes
 * details in stored form and does not trim them. Between the two, the amount goes through
 * normalization, which turns a decimal comma into a point. The checks return the message to show,
 * or nothing when the value passes.
 */
#include "features/creator/collaborations/creator_collaboration_texts.h"

#include "core/utils/text.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QRegularExpression kDate(u"^[0-9]{4}-[0-9]{2}-[0-9]{2}$"_s);
const QRegularExpression kStoredAmount(u"^[0-9]+(?:\\.[0-9]{1,2})?$"_s);
// Typing allows a comma or a point, storage just the point: "12,5" passes here but must become
// "12.5" to pass kStoredAmount.
const QRegularExpression kTypedAmount(u"^[0-9]+(?:[.,][0-9]{1,2})?$"_s);
const QRegularExpression kCurrency(u"^[A-Z]{3}$"_s);

// The calendar day a "YYYY-MM-DD" names, none when the calendar has no such day or the year
// is below 1.
std::optional<QDate> calendarDay(const QString &text)
{
    // Reads fixed positions, so the text must already match kDate. "2024-02-30" has the right
    // shape but gives an invalid QDate, hence none.
    const int year = text.left(4).toInt();
    const int month = text.mid(5, 2).toInt();
    const int day = text.mid(8, 2).toInt();
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid() || date.year() != year || date.month() != month || date.day() != day)
        return std::nullopt;
    return date;
}

// An empty string counts as not given, the same as no value.
bool given(const std::optional<QString> &value) { return value && !value->isEmpty(); }

} // namespace

QString formatCollaborationDate(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    const std::optional<QDate> date = kDate.match(trimmed).hasMatch() ? calendarDay(trimmed) : std::nullopt;
    // Text that is no real date comes back exactly as passed, untrimmed: " 2024-03-05 " becomes
    // "05.03.2024", but "2024-02-30" stays as it is.
    if (!date)
        return text;
    return u"%1.%2.%3"_s.arg(date->day(), 2, 10, QChar(u'0')).arg(date->month(), 2, 10, QChar(u'0')).arg(date->year());
}

QString collaborationPaymentStatusLabel(const QString &code)
{
    if (code == u"unpaid")
        return u"Ödenmedi"_s;
    if (code == u"partial")
        return u"Kısmi"_s;
    if (code == u"paid")
        return u"Ödendi"_s;
    // Unknown codes get a label too, so an unexpected stored value still shows.
    return u"Bilinmiyor"_s;
}

std::optional<QString> collaborationListMetadata(const CreatorCollaboration &collaboration)
{
    const CreatorCollaborationDetails &details = collaboration.details();
    QStringList parts;
    if (given(details.dueDate))
        parts << u"İş birliği son tarihi: "_s + formatCollaborationDate(*details.dueDate);
    // A currency appears only behind an amount: "1500" with "TRY" ends in "1500 TRY", and a
    // currency alone adds no part.
    if (given(details.amount))
        parts << u"Anlaşma tutarı (tahsilat değil): "_s + *details.amount +
                     (given(details.currencyCode) ? u" "_s + *details.currencyCode : QString());
    if (given(details.paymentStatus))
        parts << u"Ödeme durumu: "_s + collaborationPaymentStatusLabel(*details.paymentStatus);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u" · "_s);
}

std::optional<QString> normalizedCollaborationAmount(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Does not validate: "12,50" becomes "12.50", but "1,2,3" becomes "1.2.3", which the stored
    // pattern then rejects.
    return QString(trimmed).replace(u',', u'.');
}

// Gives the first problem found, in the order title, date, amount, currency. The currency is
// looked at only when an amount is given.
std::optional<QString> collaborationDraftError(const QString &title, const CreatorCollaborationDetails &details)
{
    const QString trimmedTitle = trimUnicode(title);
    if (trimmedTitle.isEmpty())
        return u"Başlık gerekli."_s;
    // Measured after trimming and in UTF-16 units, so a character outside the basic plane counts
    // as two; exactly 500 passes.
    if (trimmedTitle.size() > 500)
        return u"Başlık en fazla 500 karakter olabilir."_s;
    if (given(details.dueDate)) {
        if (!kDate.match(*details.dueDate).hasMatch())
            return u"Tarih YYYY-AA-GG biçiminde olmalı."_s;
        // Shape and calendar have separate messages: "5.3.2024" fails the first check,
        // "2024-13-01" this one.
        if (!calendarDay(*details.dueDate))
            return u"Geçerli bir tarih girin."_s;
    }
    if (given(details.amount)) {
        if (!kStoredAmount.match(*details.amount).hasMatch())
            return u"Tutar en fazla iki ondalık basamak içerebilir."_s;
        if (!given(details.currencyCode))
            return u"Para birimi gerekli."_s;
        if (!kCurrency.match(*details.currencyCode).hasMatch())
            return u"Para birimi üç büyük harf olmalı."_s;
    }
    return std::nullopt;
}

std::optional<QString> collaborationDateError(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!kDate.match(trimmed).hasMatch())
        return u"Tarih YYYY-AA-GG biçiminde olmalı."_s;
    if (!calendarDay(trimmed))
        return u"Geçerli bir tarih girin."_s;
    return std::nullopt;
}

std::optional<QString> collaborationAmountError(const QString &amount, const QString &currency)
{
    const QString trimmed = trimUnicode(amount);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!kTypedAmount.match(trimmed).hasMatch())
        return u"Tutar en fazla iki ondalık basamak içerebilir."_s;
    if (trimUnicode(currency).isEmpty())
        return u"Para birimi gerekli."_s;
    // The amount is known to be present here, so this comes down to the currency pattern: "100"
    // with "try" fails, with "TRY" passes.
    return collaborationCurrencyError(amount, currency);
}

std::optional<QString> collaborationCurrencyError(const QString &amount, const QString &currency)
{
    // Without an amount the currency is not judged. With one, a blank currency gets the
    // three-letter message here, while collaborationAmountError says that it is required.
    if (trimUnicode(amount).isEmpty() || kCurrency.match(trimUnicode(currency)).hasMatch())
        return std::nullopt;
    return u"Para birimi üç büyük harf olmalı."_s;
}

bool collaborationLinkOptionMatches(const CreatorCollaborationLinkOption &option, const QString &search)
{
    // A blank search matches everything. Deleted records are also found by part of the word
    // "silinmiş", so "sil" lists them whatever their title.
    const QString query = trimUnicode(search).toLower();
    return query.isEmpty() || option.title.toLower().contains(query) || option.syncId.toLower().contains(query)
           || (option.isDeleted && u"silinmiş"_s.contains(query));
}

} // namespace orvel
