/*
 * Checks the texts and input rules behind the collaboration list and editor by calling plain
 * functions, with no window or database. Text goes in and a message or an empty optional comes
 * back, so an expected std::nullopt means nothing to show or nothing wrong. The draft check covers
 * the whole form and answers with the first broken rule, while the field checks look at one field
 * each. The tests share no state and can run in any order.
 */
#include "features/creator/collaborations/creator_collaboration_texts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The title has no part in the metadata line, so it is fixed here and each case varies only the
// details.
CreatorCollaboration withDetails(CreatorCollaborationDetails details)
{
    return CreatorCollaboration({.title = u"Kampanya"_s, .details = std::move(details)});
}

TEST(CreatorCollaborationTexts, ListMetadataJoinsTheGivenParts)
{
    // With no part given there is no line at all, rather than an empty one.
    EXPECT_EQ(collaborationListMetadata(withDetails({})), std::nullopt);
    EXPECT_EQ(collaborationListMetadata(withDetails({.dueDate = u"2026-03-05"_s, .amount = u"12.5"_s,
                                                     .currencyCode = u"TRY"_s, .paymentStatus = u"partial"_s})),
              u"İş birliği son tarihi: 05.03.2026 · Anlaşma tutarı (tahsilat değil): 12.5 TRY · Ödeme durumu: Kısmi"_s);
    // No currency leaves nothing behind the amount; an unknown code and a date that does not
    // parse are shown as they are.
    EXPECT_EQ(collaborationListMetadata(withDetails({.dueDate = u"yarın"_s, .amount = u"40"_s, .paymentStatus = u"owed"_s})),
              u"İş birliği son tarihi: yarın · Anlaşma tutarı (tahsilat değil): 40 · Ödeme durumu: Bilinmiyor"_s);
}

// The editor's own checks, in their order; each case breaks one rule and nothing before it.
TEST(CreatorCollaborationTexts, DraftErrorsFollowTheirOrder)
{
    // One character over the limit of 500, the shortest title that must be refused for its length.
    const QString longTitle(501, u'a');
    // 2025-02-29 has the right form but is no real day, while 2024-02-29 falls in a leap year and
    // passes. 2026-3-05 already fails on its form, because the month has one digit.
    const struct {
        QString title;
        CreatorCollaborationDetails details;
        std::optional<QString> error;
    } cases[] = {
        {u"   "_s, {}, u"Başlık gerekli."_s},
        {longTitle, {}, u"Başlık en fazla 500 karakter olabilir."_s},
        {u"A"_s, {.dueDate = u"2026-3-05"_s}, u"Tarih YYYY-AA-GG biçiminde olmalı."_s},
        {u"A"_s, {.dueDate = u"2025-02-29"_s}, u"Geçerli bir tarih girin."_s},
        {u"A"_s, {.dueDate = u"0000-01-01"_s}, u"Geçerli bir tarih girin."_s},
        {u"A"_s, {.dueDate = u"2024-02-29"_s}, std::nullopt},
        {u"A"_s, {.amount = u"12.505"_s, .currencyCode = u"TRY"_s}, u"Tutar en fazla iki ondalık basamak içerebilir."_s},
        {u"A"_s, {.amount = u"12.5"_s}, u"Para birimi gerekli."_s},
        {u"A"_s, {.amount = u"12.5"_s, .currencyCode = u"try"_s}, u"Para birimi üç büyük harf olmalı."_s},
        {u"A"_s, {.amount = u"12.5"_s, .currencyCode = u"TRY"_s}, std::nullopt},
        // A currency alone is left to the details' own validation.
        {u"A"_s, {.currencyCode = u"try"_s}, std::nullopt},
    };
    // Only the first ten characters of the title go into a failure message, so the 501-character
    // one stays readable.
    for (const auto &each : cases)
        EXPECT_EQ(collaborationDraftError(each.title, each.details), each.error) << each.title.left(10).toStdString();
}

TEST(CreatorCollaborationTexts, FieldMessagesAcceptADecimalComma)
{
    EXPECT_EQ(normalizedCollaborationAmount(u" 12,5 "_s), u"12.5"_s);
    EXPECT_EQ(normalizedCollaborationAmount(u"  "_s), std::nullopt);
    EXPECT_EQ(collaborationAmountError(u"12,5"_s, u"TRY"_s), std::nullopt);
    EXPECT_EQ(collaborationAmountError(u"12,5"_s, u""_s), u"Para birimi gerekli."_s);
    // A currency missing beside an amount is reported by both field checks, each in its own words.
    EXPECT_EQ(collaborationCurrencyError(u"12,5"_s, u""_s), u"Para birimi üç büyük harf olmalı."_s);
    EXPECT_EQ(collaborationCurrencyError(u""_s, u"tr"_s), std::nullopt);
    EXPECT_EQ(collaborationDateError(u"2026-13-01"_s), u"Geçerli bir tarih girin."_s);
}

// The link picker's search finds a record by any fragment of its title or sync id, and the
// deleted ones by any fragment of "silinmiş".
TEST(CreatorCollaborationTexts, LinkSearchMatchesTitleSyncIdAndDeletedRecords)
{
    const CreatorCollaborationLinkOption live{.syncId = u"idea-7F3A-kutu"_s, .title = u"Kutu açılışı"_s};
    const CreatorCollaborationLinkOption deleted{.syncId = u"idea-19c2"_s, .title = u"Eski tur"_s, .isDeleted = true};
    struct Case {
        const char *search;
        bool live;
        bool deleted;
    };
    // An empty search keeps both records. "silindi" shares only "silin" with the word for deleted
    // ones, so it finds nothing.
    const Case cases[] = {
        {"", true, true},
        {"  KUTU ", true, false},
        {"7f3a", true, false},
        {"19C2", false, true},
        {"idea-", true, true},
        {"silinmiş", false, true},
        {"linm", false, true},
        {"silindi", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(collaborationLinkOptionMatches(live, QString::fromUtf8(c.search)), c.live);
        EXPECT_EQ(collaborationLinkOptionMatches(deleted, QString::fromUtf8(c.search)), c.deleted);
    }
}

} // namespace
} // namespace orvel
