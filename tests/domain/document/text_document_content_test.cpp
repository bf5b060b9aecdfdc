/*
 * Pins the rules and the stored form of a note's content: columns holding blocks, which may hold a
 * table. Content is built either by the constructors or by decoding JSON, and both ways refuse bad
 * input with the same message. Encoding has one exact form, and the fingerprint is the digest of
 * that form, so the tests compare whole strings. The remaining tests cover the plain text and the
 * copy that gives columns, blocks and tables new ids.
 */
#include "domain/document/text_document_content.h"

#include "document_test_support.h"

#include <limits>

using namespace orvel;
using namespace orvel::document_test;

namespace {

const QString kInvalidContent = q("Document content is invalid or unsupported.");

// The same moment as created_at in kBlockJson; the milliseconds make a loss of the fraction
// visible.
const Instant kContentCreated = Instant::utc(2025, 3, 5, 8, 30, 0, 123);

TextDocumentBlock contentBlock(const char *id, int depth = 0, const char *text = "",
                        TextDocumentBlockType type = TextDocumentBlockType::paragraph, bool completed = false,
                        std::optional<DocumentTable> table = std::nullopt)
{
    return TextDocumentBlock(q(id), depth, q(text), type, completed, kContentCreated, {}, std::move(table));
}

// Two tables with the same prefix share their ids, and a block can clash with one on purpose: "x"
// gives xt, xc1, xc2, xr, xa and xb.
DocumentTable oneRowTable(const char *prefix)
{
    const QString p = q(prefix);
    return DocumentTable(p + q("t"), {p + q("c1"), p + q("c2")},
                         {DocumentTableRow(p + q("r"), {DocumentTableCell(p + q("a"), q("sol")),
                                                        DocumentTableCell(p + q("b"), q("sağ"))})});
}

// The base that the strict decoder test alters piece by piece, so its key order and spelling must
// match the fragments searched for there. The run from 0 to 4 fits the nine characters of the
// text.
const char *kBlockJson = "{\"id\":\"b1\",\"depth\":0,\"text\":\"Alışveriş\",\"type\":\"todo\",\"completed\":true,"
                         "\"created_at\":\"2025-03-05T08:30:00.123Z\",\"format\":{\"version\":1,\"heading\":0,"
                         "\"runs\":[{\"start\":0,\"end\":4,\"marks\":1}]},\"table_data\":null}";

// The weight is passed as text because 2 and 2.0 are the same number but different encodings, and
// the tests need to tell them apart.
std::string contentJson(const std::string &blocks, const char *weight = "2")
{
    return "{\"version\":1,\"columns\":[{\"id\":\"c\",\"weight\":" + std::string(weight) + ",\"blocks\":[" + blocks + "]}]}";
}

} // namespace

TEST(TextDocumentContent, ReencodesByteIdenticallyWithRealsAndDigest)
{
    // The integer weight 2 is read as 2.0 and written back as 2.0.
    const std::string stored = contentJson(kBlockJson);
    const TextDocumentContent content = TextDocumentContent::decode(QString::fromStdString(stored));
    const std::string expected = contentJson(kBlockJson, "2.0");
    EXPECT_EQ(content.encode(), QString::fromStdString(expected));
    // The digest is taken over the encoding with 2.0, not over the text that was read, so the same
    // content has one fingerprint whichever way its weight was spelled.
    EXPECT_EQ(content.fingerprint(), sha256Of(expected.c_str()));
    const TextDocumentContent again = TextDocumentContent::decode(content.encode());
    EXPECT_EQ(again.encode(), content.encode());
    EXPECT_EQ(again.fingerprint(), content.fingerprint());
    EXPECT_EQ(content.columns()[0].weight(), 2.0);
    EXPECT_EQ(content.columns()[0].blocks()[0].format().runs().size(), 1);

    // Microseconds, a non-integral weight and an escaped text survive too.
    const std::string exact = "{\"version\":1,\"columns\":[{\"id\":\"c\",\"weight\":0.1,\"blocks\":[{\"id\":\"b\",\"depth\":0,"
                              "\"text\":\"a\\\"\\\\\\n\\u0001ç\",\"type\":\"paragraph\",\"completed\":false,"
                              "\"created_at\":\"2025-03-05T08:30:00.123456Z\",\"format\":{\"version\":1,\"heading\":2,"
                              "\"runs\":[]},\"table_data\":null}]}]}";
    // Nothing needs rewriting in this input, so it must come back unchanged: six fraction digits,
    // the weight 0.1, and the quote, backslash, newline and control character in their escaped
    // forms.
    EXPECT_EQ(TextDocumentContent::decode(QString::fromStdString(exact)).encode(), QString::fromStdString(exact));
}

TEST(TextDocumentContent, WritesEmptyColumnsAndTables)
{
    // A column may be empty, although content without a column is refused. Its integer weight 1 is
    // written as 1.0.
    const TextDocumentContent empty({TextDocumentColumn(q("c"), 1, {})});
    const char *emptyJson = "{\"version\":1,\"columns\":[{\"id\":\"c\",\"weight\":1.0,\"blocks\":[]}]}";
    EXPECT_EQ(empty.encode(), q(emptyJson));
    EXPECT_EQ(empty.fingerprint(), sha256Of(emptyJson));
    EXPECT_EQ(empty.plainText(), QString());

    const TextDocumentContent withTable({TextDocumentColumn(q("c"), 1, {contentBlock("b", 0, "Başlık", TextDocumentBlockType::paragraph, false, oneRowTable("x"))})});
    const TextDocumentContent read = TextDocumentContent::decode(withTable.encode());
    EXPECT_EQ(read.encode(), withTable.encode());
    EXPECT_EQ(read.columns()[0].blocks()[0].tableData(), oneRowTable("x"));
    // The table nested in a block has the same JSON as the table on its own.
    EXPECT_EQ(withTable.toJson()["columns"][0]["blocks"][0]["table_data"], oneRowTable("x").toJson());
}

TEST(TextDocumentContent, PlainTextJoinsBlocksAndCells)
{
    const TextDocumentContent content({TextDocumentColumn(q("c1"), 1, {contentBlock("a", 0, "bir"), contentBlock("b", 1, ""),
                                                                       contentBlock("t", 0, "tablo", TextDocumentBlockType::paragraph, false, oneRowTable("x"))}),
                                       TextDocumentColumn(q("c2"), 1, {contentBlock("d", 0, "iki")})});
    // Each block gives a line, followed by the cells of its table. The empty second block leaves
    // the blank line after "bir"; depth leaves no trace, and a new column starts with an ordinary
    // line break.
    EXPECT_EQ(content.plainText(), q("bir\n\ntablo\nsol\nsağ\niki"));
}

TEST(TextDocumentContent, ConstructorsEnforceTheRules)
{
    // Compares the message as well as the type, so a FormatError with another text fails here.
    const auto refused = [](const std::function<void()> &build) { EXPECT_EQ(thrownMessage<FormatError>(build), kInvalidContent); };
    // NaN compares false with every number, so a check written as weight <= 0 would let it
    // through; hence its own case beside 0, a negative weight and infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double weight : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()})
        refused([&] { TextDocumentColumn(q("c"), weight, {}); });
    refused([] { TextDocumentColumn(q("c d"), 1, {}); });
    refused([] { TextDocumentColumn(QString(257, u'x'), 1, {}); });
    refused([] { contentBlock("", 0); });
    refused([] { contentBlock("a", -1); });
    refused([] { contentBlock("a", 0, "", TextDocumentBlockType::paragraph, true); });
    refused([] { contentBlock("a", 0, "", TextDocumentBlockType::todo, false, oneRowTable("x")); });
    // The run ends at 3 while the text has only two characters.
    refused([] { TextDocumentBlock(q("a"), 0, q("ab"), TextDocumentBlockType::paragraph, false, kContentCreated, DocumentTextFormat(0, {{0, 3, 1}})); });
    refused([] { TextDocumentContent({}); });

    // One identity set over columns, blocks and table ids.
    refused([] { TextDocumentContent({TextDocumentColumn(q("c1"), 1, {contentBlock("a")}), TextDocumentColumn(q("c2"), 1, {contentBlock("a")})}); });
    // The block repeats the id of its own column, which is a clash although the two are different
    // kinds of thing.
    refused([] { TextDocumentContent({TextDocumentColumn(q("c1"), 1, {contentBlock("c1")})}); });
    refused([] {
        // The table's first cell gets the id xa from its prefix, and the next block carries the
        // same id.
        TextDocumentContent({TextDocumentColumn(q("c"), 1, {contentBlock("t", 0, "", TextDocumentBlockType::paragraph, false, oneRowTable("x")),
                                                            contentBlock("xa", 0)})});
    });

    struct DepthCase { std::vector<int> depths; bool valid; };
    // A column starts at depth 0 and may go down one level at a time, but may come back up by
    // several: 2 to 0 is accepted, while 0 to 2 and a start at 1 are refused.
    const DepthCase depthCases[] = {{{0, 1, 2, 0, 1}, true}, {{0, 2}, false}, {{1}, false}, {{0, 1, 1, 0, 0}, true}};
    for (const auto &c : depthCases) {
        QList<TextDocumentBlock> blocks;
        // Numbered ids keep the blocks distinct, so depth alone decides these cases.
        for (std::size_t i = 0; i < c.depths.size(); ++i)
            blocks.push_back(TextDocumentBlock(q("b") + QString::number(i), c.depths[i], QString(),
                                               TextDocumentBlockType::paragraph, false, kContentCreated));
        const auto build = [&] { TextDocumentContent({TextDocumentColumn(q("c"), 1, blocks)}); };
        if (c.valid)
            EXPECT_NO_THROW(build());
        else
            refused(build);
    }
    // A local creation instant is kept as the same moment in UTC.
    const TextDocumentBlock local(q("a"), 0, QString(), TextDocumentBlockType::paragraph, false, kContentCreated.toLocal());
    // The block was given a local instant, so it must have converted it; the comparison below
    // shows that the moment itself did not shift.
    EXPECT_TRUE(local.createdAt().isUtc());
    EXPECT_EQ(local.createdAt(), kContentCreated);
}

TEST(TextDocumentContent, DecoderIsStrict)
{
    const std::string good = contentJson(kBlockJson);
    // Starts from the good text on each call and changes the first match only. "version":1 also
    // occurs inside the format, so those cases alter the outer version. A fragment that is not
    // found fails the expectation, so a case cannot silently test the unchanged text.
    const auto replaced = [&](const std::string &from, const std::string &to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Apart from the empty text and the bare array, each case is the good text with a single
    // change, so a case that stops failing points at one rule. They show that the decoder converts
    // nothing: 1.0 is no version, 0.0 no depth and 1 no boolean, and missing or unknown keys are
    // refused.
    const std::string cases[] = {
        "",
        "[]",
        replaced("\"version\":1", "\"version\":2"),
        replaced("\"version\":1", "\"version\":1.0"),
        replaced("\"version\":1", "\"version\":\"1\""),
        replaced("\"version\":1,", "\"version\":1,\"extra\":0,"),
        replaced("\"version\":1,", ""),
        replaced("\"weight\":2", "\"weight\":0"),
        replaced("\"weight\":2", "\"weight\":\"2\""),
        replaced(",\"blocks\"", ",\"x\":1,\"blocks\""),
        replaced("\"depth\":0", "\"depth\":0.0"),
        replaced("\"depth\":0", "\"depth\":1"),
        replaced("\"type\":\"todo\"", "\"type\":\"Todo\""),
        replaced("\"type\":\"todo\"", "\"type\":\"paragraph\""), // a completed paragraph
        replaced("\"completed\":true", "\"completed\":1"),
        replaced("08:30:00.123Z", "08:30:00.123+00:00"),
        replaced("08:30:00.123Z", "08:30:00Z"),
        replaced("08:30:00.123Z", "08:30:00.123z"),
        replaced("08:30:00.123Z", "08:30:00.123"),
        replaced("\"end\":4", "\"end\":40"),
        replaced(",\"table_data\":null", ""),
        replaced("\"table_data\":null", "\"table_data\":{}"),
        replaced("\"format\":{", "\"format\":null,\"f\":{"),
        good + " x",
    };
    for (const auto &text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(thrownMessage<FormatError>([&] { TextDocumentContent::decode(QString::fromStdString(text)); }), kInvalidContent);
    }
    // A null format reads as the empty one.
    const TextDocumentContent nullFormat = TextDocumentContent::decode(QString::fromStdString(replaced(
        "{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":4,\"marks\":1}]}", "null")));
    // Here null replaces the whole format object under its own key; the refused case above also
    // brings in an unknown key f.
    EXPECT_TRUE(nullFormat.columns()[0].blocks()[0].format().isEmpty());
}

TEST(TextDocumentContent, FreshIdentitiesReplaceEveryIdInOrder)
{
    const TextDocumentContent content({TextDocumentColumn(q("c"), 1.5, {contentBlock("a", 0, "bir"),
                                                                        contentBlock("t", 1, "", TextDocumentBlockType::paragraph, false, oneRowTable("x"))})});
    // Counts the calls to the generator, so it both numbers the new ids and shows how many were
    // asked for.
    int next = 0;
    const TextDocumentContent copy = content.withFreshIdentities([&] { return q("n") + QString::number(++next); });
    EXPECT_EQ(next, 9); // column, two blocks, six table ids
    EXPECT_EQ(copy.columns()[0].id(), q("n1"));
    EXPECT_EQ(copy.columns()[0].blocks()[0].id(), q("n2"));
    EXPECT_EQ(copy.columns()[0].blocks()[1].id(), q("n3"));
    // The numbering pins the order of the calls: a column comes first, then its blocks, and a
    // block's own id before those of its table.
    EXPECT_EQ(copy.columns()[0].blocks()[1].tableData()->identities(),
              (QStringList{q("n4"), q("n5"), q("n6"), q("n7"), q("n8"), q("n9")}));
    EXPECT_EQ(copy.plainText(), content.plainText());
    EXPECT_EQ(copy.columns()[0].weight(), 1.5);

    const auto refusedWith = [&](std::function<QString()> newId) {
        EXPECT_EQ(thrownMessage<FormatError>([&] { content.withFreshIdentities(newId); }), kInvalidContent);
    };
    // The generator's ids are checked against the old ones too, so a copy cannot reuse an id of
    // its source.
    refusedWith([] { return q("a"); });                     // already used in the content
    refusedWith([] { return q("same"); });                  // repeats itself
    // The running number keeps these ids distinct, which leaves the blank inside them as the
    // reason for the refusal.
    refusedWith([&] { return q("x y") + QString::number(++next); });
    // U+00A0 passes a note's id rule but not a table's.
    int counter = 0;
    refusedWith([&] {
        ++counter;
        // Calls 1 to 3 serve the column and the two blocks, so the fourth is the first id asked
        // for by the table. Only that one holds U+00A0, given here as its two UTF-8 bytes; the
        // others are plain, such as m1.
        return (counter == 4 ? q("\xC2\xA0") : q("m")) + QString::number(counter);
    });
}
