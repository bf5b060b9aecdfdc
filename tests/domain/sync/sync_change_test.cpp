/*
 * Pins the wire format of a SyncChange in both directions. One good JSON object, kChange, is
 * parsed and written back, and freshly parsed copies of it, each with one edit, must be refused
 * with a message naming the faulty part. A change to the format therefore touches kChange, the
 * expected output and the refusal cases together.
 */
#include "domain/sync/sync_change.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// 09:00 at offset +01:00 is 08:00 UTC, which is the hour both the parsed instant and the written
// text must show.
const char *const kChange = R"({"sync_id":"idea-1","entity_type":"creator_content_ideas","entity_key":"idea-1",)"
                            R"("operation":"upsert","client_changed_at":"2024-03-05T09:00:00+01:00",)"
                            R"("payload":{"title":"Uzak"},"server_event_id":42,"source_device_id":"peer",)"
                            R"("source_request_id":null})";

TEST(SyncChange, ReadsTheWireFormAndWritesItBackInWireOrder)
{
    const SyncChange change = SyncChange::fromJson(parseJson(QString::fromUtf8(kChange)));
    EXPECT_EQ(change.clientChangedAt, Instant::utc(2024, 3, 5, 8));
    EXPECT_EQ(change.serverEventId, 42);
    EXPECT_EQ(change.sourceRequestId, std::nullopt);
    // Compares text, not JSON values, so key order counts, the instant must come out in UTC with
    // three decimals, and the null source_request_id must be written rather than dropped.
    EXPECT_EQ(writeJson(change.toJson()),
              uR"({"sync_id":"idea-1","entity_type":"creator_content_ideas","entity_key":"idea-1","operation":"upsert",)"
              uR"("client_changed_at":"2024-03-05T08:00:00.000Z","payload":{"title":"Uzak"},"server_event_id":42,)"
              uR"("source_device_id":"peer","source_request_id":null})"_s);
}

TEST(SyncChange, RefusesAnythingButTheNineKeysWithTheirTypes)
{
    struct Case {
        const char *name;
        std::function<void(Json &)> edit;
        const char *message;
    };
    const Case cases[] = {
        {"another operation", [](Json &v) { v["operation"] = "merge"; }, "pull change.operation geçersiz."},
        {"a missing key", [](Json &v) { v.erase("source_request_id"); }, "pull change alanları geçersiz."},
        {"an extra key", [](Json &v) { v["extra"] = 1; }, "pull change alanları geçersiz."},
        {"a real event id", [](Json &v) { v["server_event_id"] = 4.5; }, "pull change.server_event_id geçersiz."},
        {"an upsert without payload", [](Json &v) { v["payload"] = nullptr; }, "pull change.payload geçersiz."},
        {"an unreadable instant", [](Json &v) { v["client_changed_at"] = "dün"; },
         "pull change.client_changed_at geçersiz."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json value = parseJson(QString::fromUtf8(kChange));
        c.edit(value);
        // Only a FormatError counts as a refusal. When fromJson returns normally, the next line
        // records the failure.
        try {
            SyncChange::fromJson(value);
            ADD_FAILURE() << "accepted";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
    }
}

} // namespace
} // namespace orvel
