/*
 * Checks how the sync wire records are read from JSON and written back. A table of JSON texts is
 * run through the matching readers, and each row expects either acceptance or one exact refusal
 * message. The other tests look at the values after reading, at the two ways a mutation is
 * written, and at a change that goes from the wire into a record, out again and back in.
 */
#include "core/errors/errors.h"
#include "sync/transport/sync_wire_records.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One row of the refusal table: read is run on the parsed json and its outcome is compared with
// refusal.
struct RefusalCase {
    const char *name;
    std::function<void(const Json &)> read;
    std::string json;
    const char *refusal; // null: accepted
};

// Wraps a record's fromJson and drops the result, so that records of unrelated types fit one
// table; only whether it throws matters.
template <class Record>
std::function<void(const Json &)> reader()
{
    return [](const Json &json) { Record::fromJson(json); };
}

std::function<void(const Json &)> changeReader()
{
    return [](const Json &json) { syncChangeFromJson(json); };
}

// The three fragments have no braces and leave fields out: kAccount lacks device_limit, kChange
// lacks payload, and kRecord lacks operation and payload. A case adds those through with(), valid
// or not.
const char *kAccount = R"("account_id":"a","has_credentials":true,"email_verified":false,"plan_code":"free","active_device_count":1)";
// operation has to stay the first field because replace(14, 6, ...) below counts on it: once
// with() has added the brace, positions 0 to 13 hold the key and the opening quote, and upsert
// fills 14 to 19.
const char *kChange = R"("operation":"upsert","sync_id":"s","entity_type":"task","entity_key":"k","client_changed_at":"2026-08-20T07:05:03.120Z","server_event_id":3,"source_device_id":"d","source_request_id":"r")";
const char *kRecord = R"("sync_id":"s","entity_type":"task","entity_key":"k","client_changed_at":"2026-08-20T07:05:03.120Z","source_device_id":"d","source_request_id":"r")";

// The parts are joined as they are, so more must bring its own leading comma.
std::string with(const char *fields, const char *more) { return std::string("{") + fields + more + "}"; }

TEST(SyncWireRecords, RefusesWhatTheServerMayNotSend)
{
    const std::string account = with(kAccount, R"(,"device_limit":3)");
    // replace() works on the change object alone, before the surrounding text is joined on, so
    // offset 14 still holds.
    const std::string renamed = R"({"schema_version":1,"changes":[)"
        + with(kChange, R"(,"payload":null)").replace(14, 6, "rename") + R"(],"has_more":false,"next_cursor":1})";
    // Messages are matched whole, so the rows also fix which fault is reported first: with
    // plan_code and device_limit absent and zz added, only the two missing fields are named. Some
    // rows mark a border: an empty token is refused but a single space passes, and device_limit
    // 3.0 is refused where 3 is accepted. A delete that carries a payload passes as a pulled
    // change but is refused as a snapshot record.
    const RefusalCase cases[] = {
        {"account without email", reader<SyncAccount>(), account, nullptr},
        {"account with an extra key", reader<SyncAccount>(), with(kAccount, R"(,"device_limit":3,"extra":1)"), "account bilinmeyen alan içeriyor: extra."},
        {"missing before unknown", reader<SyncAccount>(),
         R"({"account_id":"a","has_credentials":true,"email_verified":true,"active_device_count":1,"zz":1})",
         "account eksik alan içeriyor: plan_code, device_limit."},
        {"device_limit 3.0", reader<SyncAccount>(), with(kAccount, R"(,"device_limit":3.0)"), "account.device_limit negatif olmayan tam sayı olmalı."},
        {"device_limit -1", reader<SyncAccount>(), with(kAccount, R"(,"device_limit":-1)"), "account.device_limit negatif olmayan tam sayı olmalı."},
        {"not an object", reader<SyncAccount>(), "[]", "account bir JSON nesnesi olmalı."},
        {"email a number", reader<SyncAccount>(), with(kAccount, R"(,"device_limit":3,"email":7)"), "account.email metin veya null olmalı."},
        {"boolean as text", reader<SyncAccount>(),
         R"({"account_id":"a","has_credentials":"yes","email_verified":true,"plan_code":"p","active_device_count":1,"device_limit":1})",
         "account.has_credentials boolean olmalı."},
        {"device null revoked, no is_current", reader<SyncDevice>(),
         R"({"device_id":"d","first_seen_at":"2026-08-20T07:05:03Z","last_seen_at":"2026-08-20T07:05:03Z","revoked_at":null})",
         nullptr},
        {"date without zone", reader<SyncDevice>(),
         R"({"device_id":"d","first_seen_at":"2026-08-20T07:05:03","last_seen_at":"2026-08-20T07:05:03Z"})",
         "device.first_seen_at UTC tarih olmalı."},
        {"date as a number", reader<SyncDevice>(),
         R"({"device_id":"d","first_seen_at":5,"last_seen_at":"2026-08-20T07:05:03Z"})", "device.first_seen_at metin olmalı."},
        {"empty token", reader<SyncTokens>(),
         R"({"account_id":"a","device_id":"d","access_token":"","access_expires_at":"2026-08-20T07:05:03Z","refresh_token":"r","refresh_expires_at":"2026-08-21T07:05:03Z"})",
         "tokens.access_token metin olmalı."},
        {"blank token passes", reader<SyncTokens>(),
         R"({"account_id":"a","device_id":"d","access_token":" ","access_expires_at":"2026-08-20T07:05:03Z","refresh_token":"r","refresh_expires_at":"2026-08-21T07:05:03Z"})",
         nullptr},
        {"pull without has_more", reader<SyncPullResult>(), R"({"schema_version":1,"changes":[],"next_cursor":0})",
         "pull eksik alan içeriyor: has_more."},
        {"pull schema 2", reader<SyncPullResult>(), R"({"schema_version":2,"changes":[],"has_more":false,"next_cursor":0})",
         "pull.schema_version desteklenmiyor: 2."},
        {"pull changes not a list", reader<SyncPullResult>(), R"({"schema_version":1,"changes":{},"has_more":false,"next_cursor":0})",
         "pull.changes liste olmalı."},
        {"pull has_more as text", reader<SyncPullResult>(), R"({"schema_version":1,"changes":[],"has_more":"no","next_cursor":0})",
         "pull.has_more boolean olmalı."},
        {"snapshot has_more as text", reader<SyncSnapshotPage>(),
         R"({"schema_version":1,"has_more":1,"records":[],"snapshot_id":"s","snapshot_cursor":0,"next_after_sync_id":null})",
         "snapshot.has_more boolean olmalı."},
        {"pull change operation", reader<SyncPullResult>(), renamed, "pull change.operation geçersiz."},
        {"pull delete with payload", changeReader(), with(kChange, R"(,"payload":{"a":1})").replace(14, 6, "delete"), nullptr},
        {"pull payload a list", changeReader(), with(kChange, R"(,"payload":[1])"), "pull change.payload bir JSON nesnesi olmalı."},
        {"snapshot delete with payload", reader<SyncSnapshotRecord>(),
         R"({"operation":"delete","payload":{},"sync_id":"s","entity_type":"t","entity_key":"k","client_changed_at":"2026-08-20T07:05:03Z","source_device_id":"d","source_request_id":"r"})",
         "snapshot delete payload null olmalı."},
        {"snapshot upsert without payload", reader<SyncSnapshotRecord>(), with(kRecord, R"(,"operation":"upsert","payload":null)"), "snapshot upsert payload nesne olmalı."},
        {"snapshot page without next_after_sync_id", reader<SyncSnapshotPage>(),
         R"({"schema_version":1,"has_more":false,"records":[],"snapshot_id":"s","snapshot_cursor":0})",
         "snapshot page eksik alan içeriyor: next_after_sync_id."},
        {"snapshot page schema 3", reader<SyncSnapshotPage>(),
         R"({"schema_version":3,"has_more":false,"records":[],"snapshot_id":"s","snapshot_cursor":0,"next_after_sync_id":null})",
         "snapshot.schema_version desteklenmiyor: 3."},
        {"push with a number", reader<SyncPushResult>(), R"({"accepted_sync_ids":[],"ignored_sync_ids":["a",1],"next_cursor":0})",
         "push.ignored_sync_ids yalnızca metin içermeli."},
        {"push empty lists", reader<SyncPushResult>(), R"({"accepted_sync_ids":[""],"ignored_sync_ids":[],"next_cursor":0})",
         nullptr},
        {"audit details not an object", reader<SyncAccountAuditEvent>(),
         R"({"id":1,"event_type":"login","details":[],"created_at":"2026-08-20T07:05:03Z"})",
         "audit_event.details bir JSON nesnesi olmalı."},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing stays outside the try block, so a malformed text in the table cannot pass for a
        // refusal by the record.
        const Json json = parseJsonUtf8(c.json);
        try {
            c.read(json);
            // Reached only when nothing was thrown; a row that expects a refusal fails here
            // because its pointer is not null.
            EXPECT_EQ(c.refusal, nullptr) << "accepted";
        } catch (const FormatError &error) {
            // A null pointer would become a null QString, which equals an empty message. The
            // replacement text makes a row that should have been accepted fail, with the real
            // message shown.
            EXPECT_EQ(error.message(), QString::fromUtf8(c.refusal ? c.refusal : "<accepted>"));
        }
    }
}

TEST(SyncWireRecords, ReadsValuesAsTheServerMeantThem)
{
    // Both times are 10:00 at +03:00, which is 07:00 UTC. device_name is null while revoked_at and
    // is_current are absent; the checks expect no value for the first two and false for the last.
    const SyncDevice device = SyncDevice::fromJson(parseJson(
        uR"({"device_id":"d","device_name":null,"first_seen_at":"2026-08-20T10:00:00+03:00","last_seen_at":"2026-08-20T10:00:00+03:00"})"_s));
    EXPECT_EQ(device.lastSeenAt, Instant::utc(2026, 8, 20, 7));
    EXPECT_FALSE(device.revokedAt);
    EXPECT_FALSE(device.isCurrent);
    EXPECT_FALSE(device.deviceName);

    const SyncSnapshotPage page = SyncSnapshotPage::fromJson(parseJson(
        uR"({"schema_version":1,"has_more":true,"records":[{"operation":"delete","payload":null,"sync_id":"s","entity_type":"t","entity_key":"k","client_changed_at":"2026-08-20T07:05:03Z","source_device_id":"d","source_request_id":"r"}],"snapshot_id":"x","snapshot_cursor":4,"next_after_sync_id":"s"})"_s));
    ASSERT_EQ(page.records.size(), 1u);
    EXPECT_EQ(page.nextAfterSyncId, u"s"_s);
    EXPECT_EQ(page.snapshotCursor, 4);
}

TEST(SyncWireRecords, MutationKeepsItsPayloadTextInBothForms)
{
    // The payload is passed twice, parsed and as text, with z before a, so a writer that sorted
    // the keys would be noticed. The quote inside the sync id must come out escaped.
    const SyncMutation mutation{u"s\"1"_s, u"task"_s, u"k"_s, u"upsert"_s, Instant::utc(2026, 8, 20, 7, 5, 3, 120),
                                parseJson(u"{\"z\":1,\"a\":2}"_s), u"{\"z\":1,\"a\":2}"_s};
    // The append function adds to what the string already holds, so this bracket has to survive.
    std::string written = "[";
    mutation.appendCanonicalJsonUtf8(written);
    EXPECT_EQ(written,
              R"([{"sync_id":"s\"1","entity_type":"task","entity_key":"k","operation":"upsert","client_changed_at":"2026-08-20T07:05:03.120Z","payload":{"z":1,"a":2}})");
    EXPECT_EQ("[" + writeJsonUtf8(mutation.toJson()), written);

    // Escapes, letters beyond ASCII and a surrogate without its pair are written as the JSON writer writes them.
    const SyncMutation removal{u"ğ\n\u0001/\\"_s, u"tag"_s, QString(QChar(0xd800)) + u"x"_s, u"delete"_s,
                               Instant::utc(2026, 8, 20, 7, 5, 3, 120).addMicroseconds(5), std::nullopt, u"null"_s};
    std::string removed;
    removal.appendCanonicalJsonUtf8(removed);
    // No literal is given, since the two forms only have to agree. The time has 5 microseconds
    // beyond its 120 milliseconds, so both must treat that remainder alike.
    EXPECT_EQ(removed, writeJsonUtf8(removal.toJson()));
}

// A change read from the wire is kept by the recovery stores as its wire form and read back alike.
TEST(SyncChangeWire, ReadsTheWireFormAndWritesItBackInWireOrder)
{
    const SyncChange change = syncChangeFromJson(parseJson(QString::fromUtf8(
        R"({"sync_id":"idea-1","entity_type":"creator_content_ideas","entity_key":"idea-1",)"
        R"("operation":"upsert","client_changed_at":"2024-03-05T09:00:00+01:00",)"
        R"("payload":{"title":"Uzak"},"server_event_id":42,"source_device_id":"peer","source_request_id":"req-9"})")));
    EXPECT_EQ(change.clientChangedAt, Instant::utc(2024, 3, 5, 8));
    EXPECT_EQ(change.serverEventId, 42);
    const QString written = writeJson(change.toJson());
    // The time comes back in UTC with three decimals, 09:00 at +01:00 having become 08:00, so this
    // text differs from the one read although the field order is the same.
    EXPECT_EQ(written,
              uR"({"sync_id":"idea-1","entity_type":"creator_content_ideas","entity_key":"idea-1","operation":"upsert",)"
              uR"("client_changed_at":"2024-03-05T08:00:00.000Z","payload":{"title":"Uzak"},"server_event_id":42,)"
              uR"("source_device_id":"peer","source_request_id":"req-9"})"_s);
    // Reading the rewritten text must give an equal change, even though the original offset is
    // gone from it.
    EXPECT_EQ(syncChangeFromJson(parseJson(written)), change);
}

} // namespace
} // namespace orvel
