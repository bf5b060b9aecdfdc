/*
 * Checks the wire forms of notes and note folders: size budget, timestamps, field rules and
 * canonical output. Helpers build one valid payload, and a test changes one aspect of it before
 * calling fromJson, so a refusal can be traced to that change. Refusals share one message, which
 * means that the case name in the trace, not the message, tells which rule was hit. Accepted
 * payloads are written back and compared as UTF-8 text or by field.
 */
#include "domain/sync/note_document_wire.h"
#include "domain/sync/note_folder_wire.h"
#include "domain/sync/notes_wire_budget.h"

#include "domain/document/document_test_support.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using document_test::thrownMessage;

const QString kWireError = u"Not verisi geçersiz, desteklenmiyor veya Sync boyut sınırını aşıyor."_s;

// A note of one column and one paragraph block holding `text`.
Json documentPayload(const QString &text = u"Merhaba"_s)
{
    const TextDocumentContent content({TextDocumentColumn(
        u"c1"_s, 1.0,
        {TextDocumentBlock(u"b1"_s, 0, text, TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 4, 10))})});
    Json payload = Json::object();
    payload["payload_version"] = 1;
    payload["sync_id"] = "note-1";
    payload["title"] = "Haftalık plan";
    payload["folder_sync_id"] = nullptr;
    payload["created_at"] = "2024-03-04T10:00:00.000Z";
    payload["updated_at"] = "2024-03-05T10:00:00.000Z";
    payload["trashed_at"] = nullptr;
    payload["content"] = content.toJson();
    return payload;
}

Json folderPayload()
{
    Json payload = Json::object();
    payload["payload_version"] = 1;
    payload["sync_id"] = "folder-1";
    payload["name"] = "İş";
    payload["parent_sync_id"] = nullptr;
    payload["created_at"] = "2024-03-04T10:00:00.000Z";
    payload["updated_at"] = "2024-03-05T10:00:00.000Z";
    payload["trashed_at"] = nullptr;
    return payload;
}

std::size_t byteSize(const Json &value)
{
    return writeJsonUtf8(value).size();
}

// A note whose compact payload is exactly `bytes` long, its block text padding it out.
Json documentOfSize(std::size_t bytes, Json payload = documentPayload(QString()))
{
    // The text must be empty at this point, because its length is still part of byteSize when the
    // padding is computed. Each 'a' adds exactly one byte, needing no escape. A target below the
    // empty payload's size would wrap the unsigned subtraction.
    std::string &text = payload["content"]["columns"][0]["blocks"][0]["text"].get_ref<std::string &>();
    text = std::string(bytes - byteSize(payload), 'a');
    return payload;
}

TEST(NotesWire, DocumentBudgetEndsAtExactlyOneMebibyte)
{
    // One document sits exactly on the limit and must survive a round trip unchanged; one more
    // byte must be refused.
    const Json atBudget = documentOfSize(kNotesWireBudgetBytes);
    ASSERT_EQ(byteSize(atBudget), kNotesWireBudgetBytes);
    EXPECT_EQ(writeJsonUtf8(NoteDocumentWire::fromJson(atBudget).toJson()), writeJsonUtf8(atBudget));
    EXPECT_EQ(thrownMessage<FormatError>([&] { NoteDocumentWire::fromJson(documentOfSize(kNotesWireBudgetBytes + 1)); }),
              kWireError);

    // Times received without a fraction leave with three digits, four bytes more each: a
    // document that fits as received is refused when its canonical form does not.
    Json shortTimes = documentPayload(QString());
    shortTimes["created_at"] = "2024-03-04T10:00:00Z";
    shortTimes["updated_at"] = "2024-03-05T10:00:00Z";
    // Two timestamps grow by the four bytes of ".000", so 8 bytes below the limit becomes exactly
    // the limit once canonical.
    const Json received = documentOfSize(kNotesWireBudgetBytes - 8, shortTimes);
    EXPECT_NO_THROW(NoteDocumentWire::fromJson(received));
    const Json fullReceived = documentOfSize(kNotesWireBudgetBytes, shortTimes);
    ASSERT_EQ(byteSize(fullReceived), kNotesWireBudgetBytes);
    EXPECT_EQ(thrownMessage<FormatError>([&] { NoteDocumentWire::fromJson(fullReceived); }), kWireError);
}

TEST(NotesWire, BudgetRefusesWhatIsNotPlainJson)
{
    EXPECT_NO_THROW(validateNotesWireBudget(documentPayload()));
    // Half a surrogate pair has no UTF-8 form. It has to be refused with the wire error rather
    // than surface as some other exception, both here and through fromJson below.
    const Json loneSurrogate = documentPayload(QString(QChar(0xdc00)));
    EXPECT_EQ(thrownMessage<FormatError>([&] { validateNotesWireBudget(loneSurrogate); }), kWireError);
    Json surrogateKey = Json::object();
    surrogateKey[jsonString(QString(QChar(0xd800)))] = 1;
    EXPECT_EQ(thrownMessage<FormatError>([&] { validateNotesWireBudget(surrogateKey); }), kWireError);
    // JSON has no way to write NaN, so a number that is not finite is refused even deep inside a
    // list.
    EXPECT_EQ(thrownMessage<FormatError>([&] { validateNotesWireBudget(Json::array({1.0, std::nan("")})); }),
              kWireError);
    EXPECT_EQ(thrownMessage<FormatError>([&] { NoteDocumentWire::fromJson(loneSurrogate); }), kWireError);
}

struct InstantCase {
    const char *text;
    const char *canonical; // nullptr: refused
};

// Offsets are folded into UTC: 10:00 at +03:00 is 07:00Z, and 10:00 at -01:30 is 11:30Z. Fractions
// are padded to three digits, and up to six are kept. The year limits apply after the conversion,
// so 00:30 at +01:00 on the first day of year 1 falls into year 0 and is refused.
const InstantCase kInstantCases[] = {
    {"2024-03-04T10:00:00+03:00", "2024-03-04T07:00:00.000Z"},
    {"2024-03-04T10:00:00.5-01:30", "2024-03-04T11:30:00.500Z"},
    {"2024-03-04T10:00:00.123456Z", "2024-03-04T10:00:00.123456Z"},
    {"2024-02-29T23:59:59Z", "2024-02-29T23:59:59.000Z"},
    {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00.000Z"},
    {"2024-03-04T10:00:00z", nullptr},
    {"2024-03-04T10:00:00.1234567Z", nullptr},
    {"2024-03-04T10:00Z", nullptr},
    {"2024-03-04T24:00:00Z", nullptr},
    {"2023-02-29T10:00:00Z", nullptr},
    {"2024-03-04T10:00:00+24:00", nullptr},
    {"2024-03-04 10:00:00Z", nullptr},
    {"0001-01-01T00:30:00+01:00", nullptr}, // year 0 in UTC
    {"9999-12-31T23:30:00-01:00", nullptr}, // year 10000 in UTC
};

TEST(NotesWire, InstantsAreStrictAndLeaveInUtc)
{
    for (const InstantCase &c : kInstantCases) {
        SCOPED_TRACE(c.text);
        Json payload = folderPayload();
        payload["created_at"] = c.text;
        // Both times get the same value, because an update earlier than the creation would be
        // refused for that reason instead.
        payload["updated_at"] = c.text;
        if (c.canonical) {
            const Json written = NoteFolderWire::fromJson(payload).toJson();
            EXPECT_EQ(written["created_at"], Json(c.canonical));
            EXPECT_EQ(written["updated_at"], Json(c.canonical));
        } else {
            EXPECT_EQ(thrownMessage<FormatError>([&] { NoteFolderWire::fromJson(payload); }), kWireError);
        }
    }
}

// The change is applied to a fresh valid payload, so cases do not affect one another.
struct FieldCase {
    const char *name;
    std::function<void(Json &)> change;
    bool accepted;
};

const FieldCase kDocumentFieldCases[] = {
    {"title of 200 code units", [](Json &p) { p["title"] = std::string(200, 'x'); }, true},
    {"title of 201 code units", [](Json &p) { p["title"] = std::string(201, 'x'); }, false},
    {"empty title", [](Json &p) { p["title"] = ""; }, false},
    {"title with a leading space", [](Json &p) { p["title"] = " Plan"; }, false},
    {"title with a tab", [](Json &p) { p["title"] = "Plan\tA"; }, false},
    {"title with an inner space", [](Json &p) { p["title"] = "Plan A"; }, true},
    {"trashed when updated", [](Json &p) { p["trashed_at"] = "2024-03-05T10:00:00.000Z"; }, true},
    {"trashed after the update", [](Json &p) { p["trashed_at"] = "2024-03-05T10:00:00.000001Z"; }, false},
    {"trashed before the creation", [](Json &p) { p["trashed_at"] = "2024-03-04T09:59:59.999Z"; }, false},
    {"updated before the creation", [](Json &p) { p["updated_at"] = "2024-03-04T09:00:00.000Z"; }, false},
    {"without trashed_at", [](Json &p) { p.erase("trashed_at"); }, false},
    {"with an extra key", [](Json &p) { p["revision"] = 2; }, false},
    {"payload version 2", [](Json &p) { p["payload_version"] = 2; }, false},
    {"payload version 1.0", [](Json &p) { p["payload_version"] = 1.0; }, false},
    {"sync id with a space", [](Json &p) { p["sync_id"] = "note 1"; }, false},
    {"sync id of 257 code units", [](Json &p) { p["sync_id"] = std::string(257, 'n'); }, false},
    {"folder sync id", [](Json &p) { p["folder_sync_id"] = "folder-1"; }, true},
    {"empty folder sync id", [](Json &p) { p["folder_sync_id"] = ""; }, false},
    {"content that is no content", [](Json &p) { p["content"]["version"] = 2; }, false},
    {"a list instead of a map", [](Json &p) { p = Json::array(); }, false},
};

TEST(NotesWire, DocumentFieldsFollowTheWireRules)
{
    for (const FieldCase &c : kDocumentFieldCases) {
        SCOPED_TRACE(c.name);
        Json payload = documentPayload();
        c.change(payload);
        if (c.accepted)
            EXPECT_NO_THROW(NoteDocumentWire::fromJson(payload));
        else
            EXPECT_EQ(thrownMessage<FormatError>([&] { NoteDocumentWire::fromJson(payload); }), kWireError);
    }
}

TEST(NotesWire, ToJsonIsCanonicalInKeyOrderAndForm)
{
    Json document = documentPayload();
    document["created_at"] = "2024-03-04T13:00:00+03:00";
    const NoteDocumentWire wire = NoteDocumentWire::fromJson(document);
    EXPECT_EQ(wire.createdAt(), Instant::utc(2024, 3, 4, 10));
    // The wire was parsed before this change, so its output must equal the UTC spelling and not
    // the +03:00 text it received.
    document["created_at"] = "2024-03-04T10:00:00.000Z";
    EXPECT_EQ(writeJsonUtf8(wire.toJson()), writeJsonUtf8(document));

    Json folder = folderPayload();
    folder["parent_sync_id"] = "folder-0";
    EXPECT_EQ(writeJsonUtf8(NoteFolderWire::fromJson(folder).toJson()), writeJsonUtf8(folder));
    // This now equals the folder's own sync_id; the only difference from the accepted payload
    // above is the parent.
    folder["parent_sync_id"] = "folder-1";
    EXPECT_EQ(thrownMessage<FormatError>([&] { NoteFolderWire::fromJson(folder); }), kWireError)
        << "a folder cannot be its own parent";
}

} // namespace
} // namespace orvel
