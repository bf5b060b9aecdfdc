/*
 * Tests workspace documents, which are kept locally as one JSON text and travel as a payload that
 * may carry a template's layout beside the document. Encoding moves the layout out of the template
 * and decoding puts it back, so the tests compare both forms. The table of broken documents is run
 * through the encoder, the local store check and the decoder, which must all answer with the same
 * message. Size tests pad a layout document to an exact byte count, and the remaining tests cover
 * passing edges, the package seed and values that JSON cannot hold.
 */
#include "payload_test_support.h"

#include "domain/models/creator/workspace/creator_workspace_document_rules.h"
#include "domain/sync/creator_workspace_wire.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

const char *const kLayout = "layout document";
const char *const kTemplate = "seeded template with layout";
const char *const kEmptyTemplate = "template without layout";

const QString kPayloadTooLarge = u"creator_workspace_documents payload en fazla 1048576 byte olabilir."_s;

// Returns the local form, parsed from the row's text column, in which a template still contains
// its layout.
Json goldenDocument(const char *name)
{
    return parseJson(goldenPayload(name).row->value(u"document_json"_s).toText());
}

// The edit that puts `document` into the row's column.
std::vector<ColumnEdit> withDocument(const Json &document)
{
    return {{u"document_json"_s, SqlValue(writeJson(document))}};
}

QString encoderRefusalOfDocument(const char *golden, const Json &document)
{
    return encoderRefusal(golden, withDocument(document));
}

// The message the workspace store refuses to store `document` under the golden row's sync id with.
QString storeRefusalOfDocument(const char *golden, const Json &document)
{
    try {
        validateCreatorWorkspaceDocument(jsonText(goldenJson(golden)["sync_id"].get<std::string>()), document);
    } catch (const FormatError &error) {
        return error.message();
    }
    // ADD_FAILURE records the failure but does not return, so an empty message goes back to the
    // caller.
    ADD_FAILURE() << "the store accepted the document";
    return {};
}

QString decoderRefusalOfDocument(const char *golden, const Json &wireDocument)
{
    Json payload = goldenJson(golden);
    payload["document"] = wireDocument;
    return decoderRefusalOf(goldenPayload(golden).entityType, payload);
}

// A layout document whose assignments pad `payload` (the document under "document") until
// its compact text is exactly `bytes` long.
Json paddedToSize(Json payload, std::size_t bytes)
{
    // The payload is a copy, so the caller's document is untouched. Its document must be a layout
    // with assignments, and the added entries of value 0 point at the first column.
    Json &assignments = payload["document"]["assignments"];
    // Measured once and then counted on: writing a mebibyte again for every entry made the
    // padding quadratic.
    std::size_t size = writeJsonUtf8(payload).size();
    // With 600 bytes left and entries present, a 250-character key takes 255 and leaves 345,
    // another leaves 90, and an 85-character key fills those 90 exactly.
    for (int i = 0; size < bytes; ++i) {
        // A new entry ,"<key>":0 takes the key's length and five bytes more; a shorter key
        // keeps the last step from being left too few bytes for its own index.
        const std::size_t remaining = bytes - size;
        std::size_t keyLength = remaining - 5;
        // A 250-character key must leave at least 16 bytes. With 260 left it would leave 5, room
        // for no key at all; a 200-character key takes 205 instead and leaves 55, which a
        // 50-character key fills.
        if (keyLength > 250)
            keyLength = keyLength - 250 < 16 ? 200 : 250;
        const std::size_t separator = assignments.empty() ? 0 : 1;
        // The decimal index followed by k padding keeps the new keys distinct; a repeated key
        // would overwrite an entry while size still grew.
        const std::string key = QString::number(i).leftJustified(int(keyLength), u'k').toStdString();
        assignments[key] = 0;
        // The 4 covers two quotes, a colon and the digit 0; the comma is counted by separator,
        // which is 0 for the first entry.
        size += separator + key.size() + 4;
    }
    return payload;
}

} // namespace

TEST(CreatorWorkspaceDocumentPayloads, ATemplatesLayoutTravelsBesideItAndIsPutBackOnDecoding)
{
    const Json wire = encodeEdited(kTemplate, {});
    const Json local = goldenDocument(kTemplate);
    EXPECT_FALSE(wire["document"]["template"].contains("layout"));
    EXPECT_EQ(wire["template_layout"], local["template"]["layout"]);

    const auto decoded = CanonicalPayloadDecoder().decode(u"creator_workspace_documents"_s, wire);
    const Json restored = decoded->toMap()["document"];
    Json expected = local;
    Json layout = expected["template"]["layout"];
    // Erasing and adding the key again moves layout behind the template's other keys, where
    // decoding puts it. The comparison is on text, so this position counts.
    expected["template"].erase("layout");
    expected["template"]["layout"] = layout;
    EXPECT_EQ(writeJsonUtf8(restored), writeJsonUtf8(expected));
    EXPECT_FALSE(decoded->toMap().contains("template_layout"));

    // A template without layout sends null, which decodes to the template alone.
    EXPECT_TRUE(encodeEdited(kEmptyTemplate, {})["template_layout"].is_null());
}

TEST(CreatorWorkspaceDocumentPayloads, ExactlyOneMebibytePassesAndOneByteMoreIsRefused)
{
    // Decoder: the incoming payload is measured as it is, its instant already canonical.
    Json incoming = goldenJson(kLayout);
    incoming["created_at"] = "2024-05-01T07:00:00Z";
    const Json fits = paddedToSize(incoming, kCreatorWorkspaceWireBudgetBytes);
    // The size is asserted first, since a pass or a refusal says nothing about the limit when the
    // padding missed it.
    ASSERT_EQ(writeJsonUtf8(fits).size(), kCreatorWorkspaceWireBudgetBytes);
    EXPECT_NO_THROW(CanonicalPayloadDecoder().decode(u"creator_workspace_documents"_s, fits));
    const Json over = paddedToSize(incoming, kCreatorWorkspaceWireBudgetBytes + 1);
    ASSERT_EQ(writeJsonUtf8(over).size(), kCreatorWorkspaceWireBudgetBytes + 1);
    EXPECT_EQ(decoderRefusalOf(u"creator_workspace_documents"_s, over), kPayloadTooLarge);

    // Encoder: the payload exactly as it will be sent.
    const Json sent = paddedToSize(encodeEdited(kLayout, {}), kCreatorWorkspaceWireBudgetBytes);
    // The padding is measured on an encoded payload, but only its document goes into the row.
    // Encoding adds the same surrounding keys again, so the result comes to exactly the budget.
    const Json encoded = encodeEdited(kLayout, withDocument(sent["document"]));
    EXPECT_EQ(writeJsonUtf8(encoded).size(), kCreatorWorkspaceWireBudgetBytes);
    const Json oneMore = paddedToSize(encodeEdited(kLayout, {}), kCreatorWorkspaceWireBudgetBytes + 1);
    EXPECT_EQ(encoderRefusalOfDocument(kLayout, oneMore["document"]), kPayloadTooLarge);

    // The document alone is held to the same bound first.
    Json hugeDocument = goldenDocument(kLayout);
    // This one string fills the budget, so the document with its other characters exceeds it.
    // Document and payload are both too large here, and the message shows that the document is
    // checked first.
    hugeDocument["idea_sync_id"] = std::string(kCreatorWorkspaceWireBudgetBytes, 'i');
    EXPECT_EQ(encoderRefusalOfDocument(kLayout, hugeDocument),
              u"creator_workspace_documents.document_json en fazla 1048576 byte olabilir."_s);
    EXPECT_EQ(decoderRefusalOfDocument(kLayout, hugeDocument),
              u"creator_workspace_documents.document en fazla 1048576 byte olabilir."_s);
}

// One broken value and its expected message. The fields are bare pointers, so a string built at
// run time must outlive the table, as name201 does.
struct DocumentRefusal {
    const char *golden;
    const char *pointer; // JSON pointer into the local document
    const char *json;    // the value put there
    const char *message;
};

// The encoder and the decoder refuse a broken document in the same words.
TEST(CreatorWorkspaceDocumentPayloads, BrokenDocumentsAreRefusedAlikeOnBothSides)
{
    const std::string name201 = "\"" + std::string(201, 'n') + "\"";
    // The layout has two columns: [1,0] passes the length check and fails on its value. Columns
    // are numbered from zero, so block-22 in column 2 is outside, while column 1 passes in the
    // next test. The template has two blocks, so counts of [2,1] add up to one too many.
    const DocumentRefusal cases[] = {
        {kLayout, "/kind", R"("board")", "creator_workspace_documents.document.kind yalnızca template veya layout olabilir."},
        {kLayout, "/extra", "1", "creator_workspace_documents.document layout alanları geçersiz."},
        {kLayout, "/idea_sync_id", R"("  ")", "creator_workspace_documents.document.idea_sync_id geçersiz."},
        {kLayout, "/count", "0", "creator_workspace_documents.document.count pozitif tam sayı olmalı."},
        {kLayout, "/weights", "[1]", "creator_workspace_documents.document.weights count uzunluğunda olmalı."},
        {kLayout, "/weights", "[1,0]", "creator_workspace_documents.document.weights pozitif sonlu sayılar olmalı."},
        {kLayout, "/weights", "[1,-1]", "creator_workspace_documents.document.weights pozitif sonlu sayılar olmalı."},
        {kLayout, "/assignments/block-22", "2",
         "creator_workspace_documents.document.assignments kararlı sync_id ve sütun değeri içermeli."},
        {kLayout, "/assignments", "[]", "creator_workspace_documents.document.assignments geçerli bir nesne olmalı."},
        {kTemplate, "/other", "1", "creator_workspace_documents.document template alanları geçersiz."},
        {kTemplate, "/template", "[]", "creator_workspace_documents.document.template JSON nesnesi olmalı."},
        {kTemplate, "/template/id", R"("7f1c2d3e4b5a69788a9b0c1d2e3f4a5b")",
         "creator_workspace_documents.document.template.id canonical UUID olmalı."},
        {kTemplate, "/template/name", name201.c_str(), "creator_workspace_documents.document.template.name geçersiz."},
        {kTemplate, "/template/name", R"("İki\nsatır")", "creator_workspace_documents.document.template.name geçersiz."},
        {kTemplate, "/template/created_at", R"("2024-05-01T10:00:00+0300")",
         "creator_workspace_documents.document.template.created_at ISO tarih-saat olmalı."},
        {kTemplate, "/template/updated_at", R"("2024-05-01T10:00:00")",
         "creator_workspace_documents.document.template.updated_at ISO tarih-saat olmalı."},
        {kTemplate, "/template/updated_at", R"("2024-05-01T06:59:59Z")",
         "creator_workspace_documents.document.template.updated_at created_at öncesinde olamaz."},
        {kTemplate, "/template/created_at", R"(" 2024-05-01T07:00:00Z")",
         "creator_workspace_documents.document.template.created_at ISO tarih-saat olmalı."},
        {kTemplate, "/template/blocks/0", "1", "creator_workspace_documents.document.template.blocks nesne blokları içermeli."},
        {kTemplate, "/template/blocks/0/extra", "1", "creator_workspace_documents.document.template.blocks alanları geçersiz."},
        {kTemplate, "/template/blocks/0/is_completed", "true",
         "creator_workspace_documents.document.template.blocks metadata geçersiz."},
        {kTemplate, "/template/blocks/0/priority", "6", "creator_workspace_documents.document.template.blocks metadata geçersiz."},
        {kTemplate, "/template/blocks/1/planned_date", R"("2024-05-03")",
         "creator_workspace_documents.document.template.blocks.planned_date ISO tarih-saat olmalı."},
        {kTemplate, "/template/layout/block_counts", "[2,1]",
         "creator_workspace_documents.template_layout.block_counts toplamı template.blocks ile eşleşmeli."},
        {kTemplate, "/template/layout/block_counts", "[2,-1]",
         "creator_workspace_documents.template_layout.block_counts negatif olmayan tam sayılar olmalı."},
        {kTemplate, "/template/layout/weights", "[1]",
         "creator_workspace_documents.template_layout.weights count uzunluğunda olmalı."},
        {kTemplate, "/template/layout/count", "0", "creator_workspace_documents.template_layout.count pozitif tam sayı olmalı."},
    };
    for (const DocumentRefusal &c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.json);
        Json local = goldenDocument(c.golden);
        // The pointer creates a member that is not there, which is how extra and other get into
        // the document.
        local[Json::json_pointer(c.pointer)] = parseJsonUtf8(c.json);
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(encoderRefusalOfDocument(c.golden, local), message);
        EXPECT_EQ(storeRefusalOfDocument(c.golden, local), message);
        // What the wire carries: a template's layout beside the document.
        const Json wire = creatorWorkspaceWirePayload(u"2024-05-01T07:00:00Z"_s, local, u"s"_s);
        // The golden payload supplies valid outer keys; from the built wire payload only the
        // document and the layout are taken, so its instant and the id s do not matter.
        Json payload = goldenJson(c.golden);
        payload["document"] = wire["document"];
        if (wire.contains("template_layout"))
            payload["template_layout"] = wire["template_layout"];
        EXPECT_EQ(decoderRefusalOf(goldenPayload(c.golden).entityType, payload), message);
    }
}

TEST(CreatorWorkspaceDocumentPayloads, EdgesOfTheDocumentRulesThatPass)
{
    const auto encodes = [](const char *golden, const char *pointer, const char *json) {
        Json local = goldenDocument(golden);
        local[Json::json_pointer(pointer)] = parseJsonUtf8(json);
        EXPECT_NO_THROW(encodeEdited(golden, withDocument(local))) << pointer << " = " << json;
    };
    const std::string name200 = "\"" + std::string(200, 'n') + "\"";
    // These are values just inside limits refused above: column 1 of two, a name of 200
    // characters, and an updated_at one second after the refused 06:59:59Z. A lower-case z is also
    // taken as UTC.
    encodes(kLayout, "/assignments/block-22", "1");
    encodes(kTemplate, "/template/name", name200.c_str());
    encodes(kTemplate, "/template/updated_at", R"("2024-05-01T07:00:00Z")");
    encodes(kTemplate, "/template/created_at", R"("2024-05-01T07:00:00z")");
    encodes(kTemplate, "/template/blocks/1/is_completed", "false");

    // 10,000 blocks pass the count, 10,001 do not (so many never fit the byte budget, so the
    // shape rule is asked alone).
    const Json block = goldenDocument(kTemplate)["template"]["blocks"][1];
    // The starting template has no layout, so no block counts have to match the growing list.
    // Repeating one block is fine, as the shape rule does not ask for distinct blocks.
    Json many = goldenDocument(kEmptyTemplate);
    for (int i = 0; i < 10000; ++i)
        many["template"]["blocks"].push_back(block);
    EXPECT_NO_THROW(validateWorkspaceDocumentShape(many));
    many["template"]["blocks"].push_back(block);
    try {
        validateWorkspaceDocumentShape(many);
        ADD_FAILURE() << "10,001 blocks passed";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), u"creator_workspace_documents.document.template.blocks geçersiz."_s);
    }

    // Block counts [2, 0, 1] over three columns and three blocks.
    Json three = goldenDocument(kTemplate);
    // The third block brings the total to 3 = 2 + 0 + 1. A column may be empty, and weights and
    // block_counts both have one entry per column.
    three["template"]["blocks"].push_back(block);
    three["template"]["layout"] = parseJsonUtf8(R"({"count":3,"weights":[1,2,1],"block_counts":[2,0,1]})");
    EXPECT_NO_THROW(encodeEdited(kTemplate, withDocument(three)));
}

TEST(CreatorWorkspaceDocumentPayloads, ThePackageSeedMarksOnlyTemplates)
{
    const QString seedFault = u"package_seed yalnız şablonda kullanılabilir."_s;
    // A layout is refused for carrying the seed at all, though 1 is a valid flag. The template is
    // refused for its type: the text 1 is not the number 1.
    expectEncoderRefusals({
        {kLayout, {{u"package_seed"_s, SqlValue(1)}}, seedFault},
        {kTemplate, {{u"package_seed"_s, SqlValue(u"1"_s)}},
         u"creator_workspace_documents.package_seed SQLite boolean değeri olarak yalnızca 0 veya 1 olabilir."_s},
    });
    EXPECT_FALSE(encodeEdited(kTemplate, {{u"package_seed"_s, SqlValue(0)}}).contains("package_seed"));
    expectDecoderRefusals({
        {kLayout, {{"package_seed", "true"}}, seedFault},
        {kTemplate, {{"package_seed", "1"}},
         u"creator_workspace_documents.package_seed JSON boolean olmalı; SQLite 0/1 değeri kabul edilmez."_s},
        // A layout never carries a template layout.
        {kLayout, {{"template_layout", R"({"count":1,"weights":[1],"block_counts":[0]})"}},
         u"creator_workspace_documents.document.template JSON nesnesi olmalı."_s},
        {kTemplate, {{"template_layout", "[]"}}, u"creator_workspace_documents.template_layout JSON nesnesi olmalı."_s},
    });
    // An explicit false counts as no seed, so the key name must not occur anywhere in the decoded
    // text.
    EXPECT_EQ(decodedMap(kTemplate, {{"package_seed", "false"}}).find("package_seed"), std::string::npos);
    // The encoder reports a layout that is no object with the layout's key rule.
    Json local = goldenDocument(kTemplate);
    local["template"]["layout"] = 7;
    EXPECT_EQ(encoderRefusalOfDocument(kTemplate, local), u"creator_workspace_documents.template_layout alanları geçersiz."_s);
}

// The store checks a document by decoding its wire payload under the longest instant text.
TEST(CreatorWorkspaceDocumentPayloads, TheStoresPlaceholderInstantDecodes)
{
    // This instant has 27 characters against 20 for one without a fraction, so a document that
    // fits the budget beside it also fits beside a shorter one.
    const Json payload =
        creatorWorkspaceWirePayload(u"9999-12-31T23:59:59.999999Z"_s, goldenDocument(kTemplate), u"creator-template:x"_s);
    EXPECT_NO_THROW(CanonicalPayloadDecoder().decode(u"creator_workspace_documents"_s, payload));
}

TEST(CreatorWorkspaceDocumentPayloads, TheBuilderRefusesValuesThatAreNoPlainJson)
{
    Json document = goldenDocument(kTemplate);
    // JSON has no notation for infinity, so the builder has to find it in the tree before text is
    // written. The path in the message leaves out the block index.
    document["template"]["blocks"][0]["priority"] = std::numeric_limits<double>::infinity();
    try {
        creatorWorkspaceWirePayload(u"x"_s, document, u"s"_s);
        ADD_FAILURE() << "the document was accepted";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), u"document.template.blocks.priority must contain finite JSON numbers"_s);
    }
    // Replaces the infinity in the same document, leaving the binary value as the one fault.
    // Binary is a type of the in-memory tree, not of JSON.
    document["template"]["blocks"][0]["priority"] = Json::binary({1});
    try {
        creatorWorkspaceWirePayload(u"x"_s, document, u"s"_s);
        ADD_FAILURE() << "the document was accepted";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), u"document.template.blocks.priority must contain JSON-safe values"_s);
    }
}

TEST(CreatorWorkspaceDocumentPayloads, BlockCountsWhoseSumWouldWrapAroundAreRefused)
{
    // Two blocks; 2 * (2^63 - 1) + 4 is 2 modulo 2^64.
    Json local = goldenDocument(kTemplate);
    // There are three non-negative counts for three columns, so the other layout rules hold and
    // only the sum can be refused. A 64-bit sum that wraps would give 2, the number of blocks, and
    // let the layout through.
    local["template"]["layout"] =
        parseJsonUtf8(R"({"count":3,"weights":[1,1,1],"block_counts":[9223372036854775807,9223372036854775807,4]})");
    EXPECT_EQ(encoderRefusalOfDocument(kTemplate, local),
              u"creator_workspace_documents.template_layout.block_counts toplamı template.blocks ile eşleşmeli."_s);
}
