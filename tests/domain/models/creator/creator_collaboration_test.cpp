/*
 * Fixes the rules for a creator collaboration: its details, its row codec, its statuses and the
 * draft of its link changes. Details come from JSON through fromMap, which tidies texts and
 * rejects unknown shapes, while validate() checks the fields of details built in code. The
 * collaboration row carries those details as JSON text in details_json. The link draft collects
 * added and removed ids per kind and lays them over a stored selection; its test applies changes
 * to one shared draft, so the order of its steps matters.
 */
#include "domain/models/creator/collaborations/creator_collaboration.h"
#include "domain/models/creator/collaborations/creator_collaboration_link_draft.h"
#include "domain/models/creator/collaborations/creator_collaboration_status.h"

#include "domain/document/document_test_support.h"
#include "domain/models/record_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::document_test;
using namespace Qt::StringLiterals;

namespace {

// The message validate() gives for details with one field set; empty when they pass.
QString detailsFailure(CreatorCollaborationDetails details)
{
    // Only FormatError is turned into text. An exception of another type escapes and fails the
    // calling test instead of being taken for a message.
    try {
        details.validate();
        return {};
    } catch (const FormatError &error) {
        return error.message();
    }
}

QString repeated(const QString &text, int times) { return text.repeated(times); }

} // namespace

// Missing keys are no error on reading, yet writing puts out every key, so readers of the stored
// JSON can count on the full set.
TEST(CreatorCollaborationDetails, ReadsAnEmptyMapAsNoDetailsAndWritesAllSevenKeys)
{
    const CreatorCollaborationDetails empty = CreatorCollaborationDetails::fromMap(Json::object());
    EXPECT_EQ(empty, CreatorCollaborationDetails{});
    // notes is the one field written as an empty string, since it has no null state. Comparing the
    // text also fixes the order of the keys.
    EXPECT_EQ(writeJson(empty.toMap()),
              u"{\"contact_name\":null,\"organization\":null,\"notes\":\"\",\"due_date\":null,\"amount\":null,"
              u"\"currency_code\":null,\"payment_status\":null}"_s);

    // Covers the tidying on reading: the contact name and the amount are trimmed, and a blank
    // organization or an empty due date becomes no value. The currency is there because an amount
    // may not stand without one.
    const CreatorCollaborationDetails read = CreatorCollaborationDetails::fromMap(
        json(R"({"contact_name":"  Ada  ","organization":" ","notes":"  ","due_date":"","amount":" 12.5 ","currency_code":"TRY"})"));
    EXPECT_EQ(read.contactName, u"Ada"_s);
    EXPECT_FALSE(read.organization);
    // Notes are kept character for character, so two blanks stay two blanks rather than being
    // trimmed.
    EXPECT_EQ(read.notes, u"  "_s);
    EXPECT_FALSE(read.dueDate);
    EXPECT_EQ(read.amount, u"12.5"_s);
    // Reading what was written changes nothing further, so repeated loading and saving leaves the
    // details stable.
    EXPECT_EQ(CreatorCollaborationDetails::fromMap(read.toMap()), read);
}

// Unknown keys are refused rather than dropped, and a number is not converted to an amount. The
// last case has a valid shape but no currency, which shows that fromMap applies the rule between
// fields as well.
TEST(CreatorCollaborationDetails, RefusesMapsThatAreNotTheDetailsShape)
{
    struct Case {
        const char *json;
        const char *message;
    };
    const Case cases[] = {
        {R"([])", "Creator collaboration details must be an object"},
        {R"({"phone":"1"})", "Unknown creator collaboration details field: phone"},
        {R"({"amount":12})", "amount must be a string or null"},
        {R"({"notes":null})", "notes must be a string"},
        {R"({"amount":"5"})", "currency_code is required when amount is provided"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // The exact wording is compared, so rewording a message in the model means changing it
        // here too.
        EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorCollaborationDetails::fromMap(json(c.json)); }), q(c.message));
    }
}

// Amount and currency are judged after trimming, so " 12.34 " passes, but a date with a leading
// blank fails. A date of blanks alone counts as missing and passes. Leap years follow the
// Gregorian rule: 2000 divides by 400 and has a 29 February, 1900 does not.
TEST(CreatorCollaborationDetails, ValidatesEachFieldOnItsCanonicalForm)
{
    const QString dateMessage = u"due_date must be a valid YYYY-MM-DD calendar date"_s;
    const QString amountMessage =
        u"amount must be a non-negative decimal with up to 12 whole digits and 2 decimal digits"_s;
    // One code point that takes two UTF-16 units. 500 of them make a QString of size 1000 and must
    // still pass, so the limit has to count code points and not QString::size().
    const QString outsideBmp = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char *label;
        CreatorCollaborationDetails details;
        QString message; // empty: passes
    };
    // Limits are tested at the edge: 999999999999.99 has the full 12 whole digits, 1000000000000
    // has 13. The currency rule runs one way, so a currency without an amount is fine.
    const Case cases[] = {
        {"leap day", {.dueDate = u"2024-02-29"_s}, {}},
        {"400 leap", {.dueDate = u"2000-02-29"_s}, {}},
        {"no leap", {.dueDate = u"2023-02-29"_s}, dateMessage},
        {"century", {.dueDate = u"1900-02-29"_s}, dateMessage},
        {"april 31", {.dueDate = u"2023-04-31"_s}, dateMessage},
        {"year 0", {.dueDate = u"0000-01-01"_s}, dateMessage},
        {"leading blank", {.dueDate = u" 2024-01-01"_s}, dateMessage},
        {"line feed", {.dueDate = u"2024-01-01\n"_s}, dateMessage},
        {"blank date", {.dueDate = u"  "_s}, {}},
        {"zero", {.amount = u"0"_s, .currencyCode = u"TRY"_s}, {}},
        {"half", {.amount = u"0.5"_s, .currencyCode = u"TRY"_s}, {}},
        {"largest", {.amount = u"999999999999.99"_s, .currencyCode = u"EUR"_s}, {}},
        {"trimmed", {.amount = u" 12.34 "_s, .currencyCode = u" USD "_s}, {}},
        {"00", {.amount = u"00"_s, .currencyCode = u"TRY"_s}, amountMessage},
        {"01", {.amount = u"01"_s, .currencyCode = u"TRY"_s}, amountMessage},
        {"1.", {.amount = u"1."_s, .currencyCode = u"TRY"_s}, amountMessage},
        {"1.234", {.amount = u"1.234"_s, .currencyCode = u"TRY"_s}, amountMessage},
        {"-1", {.amount = u"-1"_s, .currencyCode = u"TRY"_s}, amountMessage},
        {"1,5", {.amount = u"1,5"_s, .currencyCode = u"TRY"_s}, amountMessage},
        {"13 digits", {.amount = u"1000000000000"_s, .currencyCode = u"TRY"_s}, amountMessage},
        {"no currency", {.amount = u"5"_s}, u"currency_code is required when amount is provided"_s},
        {"currency alone", {.currencyCode = u"TRY"_s}, {}},
        {"lower currency", {.currencyCode = u"try"_s}, u"currency_code must be three uppercase ASCII letters"_s},
        {"paid", {.paymentStatus = u"paid"_s}, {}},
        {"Paid", {.paymentStatus = u"Paid"_s}, u"payment_status must be unpaid, partial, or paid"_s},
        {"500 code points", {.contactName = repeated(outsideBmp, 500)}, {}},
        {"501 code points", {.contactName = repeated(outsideBmp, 501)}, u"contact_name must be at most 500 characters"_s},
        {"organization", {.organization = QString(501, u'o')}, u"organization must be at most 500 characters"_s},
        {"blank notes", {.notes = u"   "_s}, {}},
        {"long notes", {.notes = QString(20001, u'n')}, u"notes must be at most 20000 characters"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(detailsFailure(c.details), c.message);
    }
}

// Goes from a stored row to a collaboration and back, then repeats the read with columns left out,
// and ends with the same checks on a status.
TEST(CreatorCollaboration, RowCodecsWriteTheTableColumns)
{
    // details_json holds two of the seven keys, so the row written later cannot simply repeat this
    // text.
    const SqlRow stored{{u"id"_s, qint64(3)},
                        {u"sync_id"_s, u"dev:c"_s},
                        {u"title"_s, u"Marka"_s},
                        {u"status_sync_id"_s, nullptr},
                        {u"created_at"_s, u"2024-05-01T10:00:00.000Z"_s},
                        {u"updated_at"_s, u"2024-05-02T10:00:00.000Z"_s},
                        {u"details_json"_s, u"{\"amount\":\"5\",\"currency_code\":\"TRY\"}"_s}};
    const CreatorCollaboration collaboration = CreatorCollaboration::fromDatabaseMap(stored);
    EXPECT_EQ(collaboration.details().amount, u"5"_s);
    const SqlRow row = collaboration.toDatabaseMap();
    // Comparing the vectors fixes the column order as well as the names. id is not written, though
    // it was read.
    EXPECT_EQ(row.columns(), (std::vector<QString>{u"sync_id"_s, u"title"_s, u"status_sync_id"_s, u"details_json"_s,
                                                   u"created_at"_s, u"updated_at"_s}));
    // The details are serialised anew, so the stored two keys come back as the complete set.
    EXPECT_EQ(row[u"details_json"_s].toText(), writeJson(collaboration.details().toMap()));
    // The id has to be put back by hand before the row can read as an equal collaboration.
    EXPECT_EQ(CreatorCollaboration::fromDatabaseMap(withColumn(row, u"id"_s, qint64(3))), collaboration);

    // Both sync_id and details_json are left out, not null.
    SqlRow withoutDetails{{u"title"_s, u"Marka"_s},
                          {u"created_at"_s, u"2024-05-01T10:00:00.000Z"_s},
                          {u"updated_at"_s, u"2024-05-01T10:00:00.000Z"_s}};
    EXPECT_EQ(CreatorCollaboration::fromDatabaseMap(withoutDetails).details(), CreatorCollaborationDetails{});
    // Without a sync id the column is omitted altogether instead of being written as null.
    EXPECT_FALSE(CreatorCollaboration::fromDatabaseMap(withoutDetails).toDatabaseMap().contains(u"sync_id"_s));

    // Fields not named in the change keep their values, identity included.
    const CreatorCollaboration renamed = collaboration.copyWith({.title = u"Yeni"_s});
    EXPECT_EQ(renamed.id(), 3);
    EXPECT_EQ(renamed.syncId(), u"dev:c"_s);
    EXPECT_EQ(renamed.title(), u"Yeni"_s);

    const CreatorCollaborationStatus status = CreatorCollaborationStatus::fromDatabaseMap(
        {{u"id"_s, qint64(1)}, {u"sync_id"_s, u"dev:s"_s}, {u"name"_s, u"Görüşme"_s}, {u"sort_order"_s, qint64(2)},
         {u"created_at"_s, u"2024-05-01T10:00:00.000Z"_s}, {u"updated_at"_s, u"2024-05-01T10:00:00.000Z"_s}});
    // An integer in the column is accepted and read as a real number.
    EXPECT_EQ(status.sortOrder(), 2.0);
    EXPECT_EQ(status.toDatabaseMap().columns(),
              (std::vector<QString>{u"sync_id"_s, u"name"_s, u"sort_order"_s, u"created_at"_s, u"updated_at"_s}));
    EXPECT_EQ(status.copyWith({.name = u"Teklif"_s}).syncId(), u"dev:s"_s);
}

// Two kinds change in turn on one draft. Inventory was touched first, so it stays ahead of idea
// even though its last change comes after idea's.
TEST(CreatorCollaborationLinkDraft, MergesChangesPerKindInFirstChangedOrder)
{
    CreatorCollaborationLinkDraft draft;
    draft.apply({u"A"_s, u"B"_s}, CreatorCollaborationLinkKind::inventory, {});
    draft.apply({}, CreatorCollaborationLinkKind::idea, {});
    draft.apply({u"X"_s}, CreatorCollaborationLinkKind::idea, {});
    // Adds C and takes back B, which was added two calls earlier. B leaves the added list and is
    // entered as removed, so the inventory entry ends as added A and C, removed B.
    draft.apply({u"C"_s}, CreatorCollaborationLinkKind::inventory, {u"B"_s});
    EXPECT_EQ(draft.changes(),
              (QList<CreatorCollaborationLinkDelta>{
                  {.kind = CreatorCollaborationLinkKind::inventory, .addedSyncIds = {u"A"_s, u"C"_s},
                   .removedSyncIds = {u"B"_s}},
                  {.kind = CreatorCollaborationLinkKind::idea, .addedSyncIds = {u"X"_s}},
              }));

    // One call may not both add and remove the same id, because the outcome would depend on which
    // half ran first.
    EXPECT_EQ(thrownMessage<ArgumentError>(
                  [&] { draft.apply({u"D"_s}, CreatorCollaborationLinkKind::idea, {u"D"_s}); }),
              u"Aynı bağlantı hem eklenip hem kaldırılamaz."_s);
    EXPECT_EQ(draft.changes().size(), 2);

    // The selection includes E, which is not among the options, to see whether the overlay drops
    // ids it has no option for.
    const CreatorCollaborationLinkSelection stored{
        .options = {{u"A"_s, u"a"_s}, {u"B"_s, u"b"_s}, {u"C"_s, u"c"_s}},
        .selectedSyncIds = {u"B"_s, u"E"_s},
    };
    // From B and E the draft removes B, keeps E in place and appends A and C in the order they
    // were added.
    EXPECT_EQ(draft.overlay(CreatorCollaborationLinkKind::inventory, stored).selectedSyncIds,
              (QStringList{u"E"_s, u"A"_s, u"C"_s}));
    // A draft without changes must hand the stored selection back as it was.
    EXPECT_EQ(CreatorCollaborationLinkDraft().overlay(CreatorCollaborationLinkKind::idea, stored), stored);
}
