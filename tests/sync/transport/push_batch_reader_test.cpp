/*
 * Checks readPushBatch, which turns the text of a push request into a PushBatch of plain fields
 * while leaving each payload as raw JSON text. One test reads an ordinary body, and one reads odd
 * but valid layouts. The last runs a table of texts through both readPushBatch and parseJsonUtf8
 * and wants the same verdict from the two.
 */
#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "support/sync_server/push_batch_reader.h"

#include <gtest/gtest.h>

namespace orvel::testing {
namespace {

// Only FormatError counts as a refusal. Another exception type would escape and fail the calling
// test instead of passing as "not accepted".
bool systemReaderAccepts(const std::string &text)
{
    try {
        parseJsonUtf8(text);
        return true;
    } catch (const FormatError &) {
        return false;
    }
}

TEST(PushBatchReader, KeepsTheMembersAPushUsesWithEachPayloadAsItsText)
{
    const std::string body =
        R"({"schema_version":1,"device_id":"d","client_request_id":"batch-1","mutations":[)"
        R"({"sync_id":"s1","entity_type":"task","entity_key":"1","operation":"upsert",)"
        R"("client_changed_at":"2026-01-01T00:00:00.000Z","payload":{"title":"Rapor \"A\"","n":[1,2.5e-3,{}]}},)"
        R"({"sync_id":"s2","operation":"delete","payload":null},{"sync_id":"s3"}]})";
    const std::optional<PushBatch> batch = readPushBatch(body);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->clientRequestId, "batch-1");
    ASSERT_EQ(batch->mutations.size(), 3u);
    const PushedMutation &first = batch->mutations[0];
    EXPECT_EQ(first.syncId, "s1");
    EXPECT_EQ(first.entityType, "task");
    EXPECT_EQ(first.entityKey, "1");
    EXPECT_EQ(first.operation, "upsert");
    EXPECT_EQ(first.clientChangedAt, "2026-01-01T00:00:00.000Z");
    // The payload comes back byte for byte: 2.5e-3 is not rewritten as 0.0025 and the escaped
    // quotes stay escaped.
    EXPECT_EQ(first.payload, R"({"title":"Rapor \"A\"","n":[1,2.5e-3,{}]})");
    EXPECT_EQ(batch->mutations[1].operation, "delete");
    EXPECT_EQ(batch->mutations[1].payload, "null");
    // The third mutation has no payload member, yet reads the same as the second, which sends an
    // explicit null.
    EXPECT_EQ(batch->mutations[2].payload, "null");
}

TEST(PushBatchReader, ReadsAnyLayoutOfTheMembersAsAJsonReaderWould)
{
    // Wrongly typed values do not refuse the batch. The 7 keeps its slot as an empty mutation, so
    // the size is 2, and the numeric sync_id reads as an empty string. Of a repeated member the
    // last one counts.
    const std::optional<PushBatch> batch = readPushBatch(
        "\xEF\xBB\xBF{ \"mutations\" : [ 7 , { \"payload\" : \"metin\" , \"sync_id\" : 5 , \"entity_key\" : "
        "\"\\u00e7\\ud83d\\ude00\\ud800x\\n\" , \"operation\" : \"upsert\" , \"operation\" : \"delete\" } ] ,\n"
        "\"client_request_id\" : \"ilk\", \"client_request_id\" : \"son\" }\r\n");
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->clientRequestId, "son");
    ASSERT_EQ(batch->mutations.size(), 2u);
    EXPECT_EQ(batch->mutations[0].syncId, "");
    EXPECT_EQ(batch->mutations[0].payload, "null");
    const PushedMutation &second = batch->mutations[1];
    EXPECT_EQ(second.payload, "\"metin\"");
    EXPECT_EQ(second.syncId, "");
    // ç, the pair as one code point, the lone surrogate in the three bytes the system keeps it in.
    EXPECT_EQ(second.entityKey, "\xC3\xA7\xF0\x9F\x98\x80\xED\xA0\x80x\n");
    EXPECT_EQ(second.operation, "delete");

    // A root or a mutations value of the wrong kind gives a batch without mutations, not a
    // refusal. In the last text the later 0 also discards the list read before it.
    for (const char *notAList : {R"({"mutations":{"sync_id":"s"}})", R"({"mutations":"s"})", R"([{"sync_id":"s"}])",
                                 R"({"mutations":[{"sync_id":"s"}],"mutations":0})"})
        EXPECT_TRUE(readPushBatch(notAList)->mutations.empty()) << notAList;
}

TEST(PushBatchReader, RefusesWhatTheSystemsJsonReaderRefuses)
{
    // Exactly kJsonMaxDepth nested arrays, the deepest text still accepted; tooDeep adds one more
    // level around it.
    const std::string deep = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    const std::string tooDeep = '[' + deep + ']';
    const std::vector<std::string> cases = {
        "",
        "{",
        " \xEF\xBB\xBF{}", // a byte order mark counts only first
        "\xEF\xBB\xBF{}",
        R"({"a":1}x)",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({a:1})",
        "[1,]",
        "[1 2]",
        R"({"a":01})",
        R"({"a":1.})",
        R"({"a":-})",
        R"({"a":1e})",
        R"({"a":.5})",
        R"({"a":tru})",
        R"({"a":nul})",
        "{\"a\":\"\x01\"}",
        R"({"a":"\q"})",
        R"({"a":"\u12G4"})",
        R"({"a":"open)",
        "{\"a\":\"\xC0\x80\"}",
        "{\"a\":\"\xED\xA0\x80\"}",
        "{\"a\":\"\xF4\x90\x80\x80\"}",
        "{\"a\":\"\xE2\x82\"}",
        R"({"mutations":[{"payload":{"x":[1,2}}]})",
        R"({"mutations":[{"sync_id":"s",}]})",
        deep,
        tooDeep,
        R"({"a":[-0,1E+2,0.5e-07,"\/\b\f\r\t\\"]})",
        "{\"a\":\"\xE2\x82\xAC\xF0\x9F\x98\x80\"}",
    };
    // No verdict is written beside the texts, so a changed rule in parseJsonUtf8 must be matched
    // by readPushBatch. The cut to 60 characters keeps the nested cases readable in a failure
    // message.
    for (const std::string &text : cases)
        EXPECT_EQ(readPushBatch(text).has_value(), systemReaderAccepts(text)) << text.substr(0, 60);
    // The table holds both kinds, so agreeing is not agreeing to refuse everything.
    EXPECT_TRUE(systemReaderAccepts(deep));
    EXPECT_FALSE(systemReaderAccepts(tooDeep));
}

} // namespace
} // namespace orvel::testing
