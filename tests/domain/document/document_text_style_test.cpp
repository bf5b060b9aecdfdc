/*
 * Pins down how document text styles are stored, checked and edited. A style pairs one block
 * format with a list of runs, half-open ranges of UTF-16 offsets that each carry an inline style.
 * The tests send styles out through the JSON and database writers and back through readers that
 * also take the text, because run bounds can only be judged against it. The editing tests then
 * compare the run list left by replacing, transforming, clearing or slicing a range. Refusals are
 * compared by exception type and mostly by exact message, so rewording a message breaks them.
 */
#include "domain/document/document_text_style.h"

#include "document_test_support.h"

#include <cmath>
#include <limits>

using namespace orvel;
using namespace orvel::document_test;

namespace {

// The constructor takes colour, highlight, font size and link in that order; an empty brace leaves
// that field unset rather than zero.
DocumentInlineStyle linkStyle(const char *link) { return DocumentInlineStyle({}, {}, {}, q(link)); }
// The parameter is 64 bits wide so that the bounds test can pass -1 and 0x100000000, the values
// just outside the accepted range, without wrapping.
DocumentInlineStyle colorStyle(qint64 color) { return DocumentInlineStyle(color, {}, {}, {}); }

} // namespace

TEST(DocumentTextStyle, EmptyStyleWritesAllBlockDefaultsAndNoRuns)
{
    const DocumentTextStyle empty;
    EXPECT_TRUE(empty.isEmpty());
    // Comparing the whole string fixes the key order as well as the values. An unset line height
    // is written as null here and not left out, and the block reader insists on finding that key.
    EXPECT_EQ(writeJson(empty.toJson()),
              q("{\"version\":1,\"block\":{\"quote\":false,\"list\":\"none\",\"align\":\"start\","
                "\"line_height\":null,\"space_before\":0.0,\"space_after\":0.0},\"runs\":[]}"));
    // Full JSON is still available for an empty style, but the nullable and database forms
    // collapse to null, so a document without styling stores no JSON.
    EXPECT_TRUE(empty.toNullableJson().is_null());
    EXPECT_TRUE(empty.toDatabaseValue().isNull());
}

TEST(DocumentTextStyle, WritesEveryFieldInItsOrderAndReadsItBack)
{
    // This text has 13 UTF-16 units, the "ü" counting as one, so 0 to 7 covers the first word and
    // 8 to 13 the second. Counting UTF-8 bytes would give 14.
    const QString text = q("Merhaba dünya");
    const DocumentBlockStyle block(true, DocumentListStyle::numbered, DocumentAlignment::justify, 1.5, 12, 240);
    // The runs leave the blank at offset 7 unstyled: gaps are allowed and are not written as runs.
    // The second run sets the font size alone, to show that unset fields disappear from its JSON.
    const DocumentTextStyle style(block, {{0, 7, DocumentInlineStyle(0xFF112233, 0x80FFFFFF, 18, q("https://ornek.com/a?b=c#d"))},
                                          {8, 13, DocumentInlineStyle({}, {}, 4, {})}});
    // Colours are written as unsigned decimal numbers: 0xFF112233 becomes 4279312947, which would
    // not fit a signed 32-bit integer. Sizes and spacings keep a fraction even when whole, as in
    // 18.0.
    const QString expected = q(
        "{\"version\":1,\"block\":{\"quote\":true,\"list\":\"numbered\",\"align\":\"justify\",\"line_height\":1.5,"
        "\"space_before\":12.0,\"space_after\":240.0},\"runs\":[{\"start\":0,\"end\":7,\"style\":{\"color\":4279312947,"
        "\"highlight\":2164260863,\"font_size\":18.0,\"link\":\"https://ornek.com/a?b=c#d\"}},"
        "{\"start\":8,\"end\":13,\"style\":{\"font_size\":4.0}}]}");
    EXPECT_EQ(writeJson(style.toJson()), expected);
    EXPECT_EQ(style.toDatabaseValue().toText(), expected);
    // Equality after reading proves more than the text comparison above: the reader has to restore
    // unset fields as unset and not as zero.
    EXPECT_EQ(DocumentTextStyle::fromDatabaseValue(SqlValue(expected), text), style);
}

TEST(DocumentTextStyle, ValidatesBlockAndInlineBoundsInclusively)
{
    // The spacing value goes into the space before the paragraph, while the space after stays 0.
    // The rows place line height within 0.5 to 4 and spacing within 0 to 240, both ends included.
    struct BlockCase { std::optional<double> lineHeight; double spacing; bool valid; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const BlockCase blocks[] = {{std::nullopt, 240, true}, {std::nullopt, 240.5, false}, {std::nullopt, -0.1, false},
                                {0.5, 0, true},            {4, 0, true},                 {0.49, 0, false},
                                {4.01, 0, false},          {nan, 0, false},              {std::nullopt, inf, false}};
    for (const auto &c : blocks) {
        // An absent line height shows up as -1 in the trace, a number that none of the rows uses.
        SCOPED_TRACE(::testing::PrintToString(c.spacing) + " " + ::testing::PrintToString(c.lineHeight.value_or(-1)));
        // Building the block is kept outside the expectations because it has to succeed even with
        // bad numbers; the check under test happens when a DocumentTextStyle is made from it.
        const DocumentBlockStyle block(false, DocumentListStyle::none, DocumentAlignment::start, c.lineHeight, c.spacing, 0);
        if (c.valid)
            EXPECT_NO_THROW(DocumentTextStyle{block});
        else
            EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentTextStyle{block}; }), q("Paragraf aralığı geçersiz."));
    }

    struct InlineCase { DocumentInlineStyle style; bool valid; };
    // Font sizes run from 4 to 200 and colours from 0 to 0xFFFFFFFF, ends included. Highlight
    // follows the same lower bound as colour, and NaN is refused although it compares neither
    // below nor above a limit.
    const InlineCase inlines[] = {
        {DocumentInlineStyle({}, {}, 4, {}), true},          {DocumentInlineStyle({}, {}, 200, {}), true},
        {DocumentInlineStyle({}, {}, 3.9, {}), false},       {DocumentInlineStyle({}, {}, 200.5, {}), false},
        {DocumentInlineStyle({}, {}, nan, {}), false},       {colorStyle(0xFFFFFFFF), true},
        {colorStyle(0), true},                               {colorStyle(0x100000000), false},
        {colorStyle(-1), false},                             {DocumentInlineStyle({}, -1, {}, {}), false},
        {linkStyle("javascript:alert(1)"), false},           {linkStyle("mailto:a@b.c"), true},
    };
    for (const auto &c : inlines) {
        SCOPED_TRACE(&c - inlines);
        // The transform ignores the style it is handed and returns the one from the case. Applied
        // to an empty style, it turns the unstyled range 0 to 2 into exactly one run, or throws if
        // the result is out of bounds.
        const DocumentTextStyle::Transform set = [&](const DocumentInlineStyle &) { return c.style; };
        if (c.valid)
            EXPECT_EQ(DocumentTextStyle().applyRange(0, 2, set).runs().size(), 1);
        else
            EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentTextStyle().applyRange(0, 2, set); }),
                      q("Metin rengi, boyutu veya bağlantısı geçersiz."));
    }
}

TEST(DocumentTextStyle, ReadersRefuseBadInputWithTheirMessages)
{
    // Spacings are written as the integer 0 here, and the reader takes them where the writer would
    // put 0.0. The reverse does not hold: a version or run offset written as 1.0 is refused.
    const char *block = "{\"quote\":false,\"list\":\"none\",\"align\":\"start\",\"line_height\":null,"
                        "\"space_before\":0,\"space_after\":0}";
    // Wraps the runs in an otherwise valid document, so that a case fails for one reason only.
    // Leaving out the second argument selects the valid block above.
    const auto style = [&](const std::string &runs, const std::string &blockText = {}) {
        return "{\"version\":1,\"block\":" + (blockText.empty() ? std::string(block) : blockText) + ",\"runs\":" + runs + "}";
    };
    struct Case { std::string json; const char *message; };
    // The messages tell the stages apart. Wrong keys or value types break the contract; a single
    // run past the text or with odd keys gives the singular range message; empty styles, empty
    // ranges and runs out of order give the plural one. In the case with three runs the last two
    // also overlap, yet the contract message is expected, so the count has to be checked before
    // the order.
    const Case cases[] = {
        {"[]", "Metin stili sözleşmesi geçersiz."},
        {"{\"version\":1.0,\"block\":" + std::string(block) + ",\"runs\":[]}", "Metin stili sözleşmesi geçersiz."},
        {"{\"version\":2,\"block\":" + std::string(block) + ",\"runs\":[]}", "Metin stili sözleşmesi geçersiz."},
        {"{\"version\":1,\"block\":" + std::string(block) + ",\"runs\":[],\"x\":1}", "Metin stili sözleşmesi geçersiz."},
        {style("{}"), "Metin stili sözleşmesi geçersiz."},
        // The text "ab" admits at most two runs.
        {style("[{\"start\":0,\"end\":1,\"style\":{\"color\":1}},{\"start\":1,\"end\":2,\"style\":{\"color\":2}},"
               "{\"start\":1,\"end\":2,\"style\":{\"color\":3}}]"),
         "Metin stili sözleşmesi geçersiz."},
        {style("[{\"start\":0,\"end\":3,\"style\":{\"color\":1}}]"), "Metin stili aralığı geçersiz."},
        {style("[{\"start\":0,\"end\":1.0,\"style\":{\"color\":1}}]"), "Metin stili aralığı geçersiz."},
        {style("[{\"start\":0,\"end\":1,\"style\":{\"color\":1},\"x\":0}]"), "Metin stili aralığı geçersiz."},
        {style("[{\"start\":0,\"end\":1,\"style\":{\"colour\":1}}]"), "Metin stili sözleşmesi geçersiz."},
        {style("[{\"start\":0,\"end\":1,\"style\":{\"color\":1.5}}]"), "Metin stili sözleşmesi geçersiz."},
        {style("[{\"start\":0,\"end\":1,\"style\":{\"link\":7}}]"), "Metin stili sözleşmesi geçersiz."},
        {style("[{\"start\":0,\"end\":1,\"style\":{\"color\":4294967296}}]"), "Metin rengi, boyutu veya bağlantısı geçersiz."},
        {style("[{\"start\":0,\"end\":1,\"style\":{}}]"), "Metin stili aralıkları geçersiz."},
        {style("[{\"start\":1,\"end\":1,\"style\":{\"color\":1}}]"), "Metin stili aralıkları geçersiz."},
        {style("[{\"start\":1,\"end\":2,\"style\":{\"color\":1}},{\"start\":0,\"end\":1,\"style\":{\"color\":2}}]"),
         "Metin stili aralıkları geçersiz."},
        {style("[]", "{\"quote\":false,\"list\":\"none\",\"align\":\"start\",\"space_before\":0,\"space_after\":0}"),
         "Paragraf biçimi sözleşmesi geçersiz."},
        {style("[]", "{\"quote\":0,\"list\":\"none\",\"align\":\"start\",\"line_height\":null,\"space_before\":0,\"space_after\":0}"),
         "Paragraf biçimi sözleşmesi geçersiz."},
        {style("[]", "{\"quote\":false,\"list\":\"Bullet\",\"align\":\"start\",\"line_height\":null,\"space_before\":0,\"space_after\":0}"),
         "Paragraf biçimi geçersiz."},
        {style("[]", "{\"quote\":false,\"list\":\"none\",\"align\":\"left\",\"line_height\":null,\"space_before\":0,\"space_after\":0}"),
         "Paragraf biçimi geçersiz."},
        {style("[]", "{\"quote\":false,\"list\":\"none\",\"align\":\"start\",\"line_height\":0.49,\"space_before\":0,\"space_after\":0}"),
         "Paragraf aralığı geçersiz."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentTextStyle::fromJson(Json::parse(c.json), q("ab")); }),
                  q(c.message));
    }
    // The helper's default document must read as the empty style; otherwise the refusals above
    // could come from the wrapper instead of the fault each case plants. A null value reads the
    // same way.
    EXPECT_EQ(DocumentTextStyle::fromJson(Json::parse(style("[]")), q("ab")), DocumentTextStyle());
    EXPECT_EQ(DocumentTextStyle::fromJson(nullptr, q("ab")), DocumentTextStyle());
    // A run that ends inside a surrogate pair is off the text's boundaries.
    EXPECT_EQ(thrownMessage<FormatError>([&] {
                  DocumentTextStyle::fromJson(Json::parse(style("[{\"start\":0,\"end\":1,\"style\":{\"color\":1}}]")),
                                              q("\xF0\x9F\x98\x80"));
              }),
              q("Metin stili aralığı geçersiz."));
    // A database value that is not text has its own message, whereas text that does not parse as
    // JSON is only required to raise the same exception type.
    EXPECT_EQ(thrownMessage<FormatError>([] { DocumentTextStyle::fromDatabaseValue(SqlValue(qint64(1)), q("ab")); }),
              q("Metin stili JSON olmalı."));
    EXPECT_THROW(DocumentTextStyle::fromDatabaseValue(SqlValue(q("{")), q("ab")), FormatError);
}

TEST(DocumentTextStyle, MergesTouchingEqualRunsOnReading)
{
    // Ranges 0 to 1 and 1 to 3 touch and share colour 5, so reading joins them into 0 to 3.
    // Without the merge, two styles that look alike could compare as different.
    const Json stored = json("{\"version\":1,\"block\":{\"quote\":false,\"list\":\"none\",\"align\":\"start\","
                             "\"line_height\":null,\"space_before\":0,\"space_after\":0},\"runs\":["
                             "{\"start\":0,\"end\":1,\"style\":{\"color\":5}},{\"start\":1,\"end\":3,\"style\":{\"color\":5}}]}");
    const DocumentTextStyle style = DocumentTextStyle::fromJson(stored, q("abc"));
    ASSERT_EQ(style.runs().size(), 1);
    EXPECT_EQ(style.runs()[0], (DocumentStyleRun{0, 3, colorStyle(5)}));
    EXPECT_EQ(writeJsonUtf8(style.toJson()["runs"]), "[{\"start\":0,\"end\":3,\"style\":{\"color\":5}}]");
}

TEST(DocumentTextStyle, InsertedTextContinuesTheNeighbouringStyle)
{
    const DocumentTextStyle linked(DocumentBlockStyle(), {{0, 4, linkStyle("https://a.b")}});
    const DocumentTextStyle colored(DocumentBlockStyle(), {{0, 4, colorStyle(7)}});
    struct Case {
        const char *name;
        DocumentTextStyle style;
        int start, end, length;
        std::optional<DocumentInlineStyle> inserted;
        QList<DocumentStyleRun> runs;
    };
    // With no style given, new text takes the style before it, or at offset 0 the one after it. An
    // empty style is not the same as none: inserting one unit at 2 with it splits 0 to 4 into 0 to
    // 2 and 3 to 5. Replacing 1 to 3 with nothing leaves 0 to 1 and 1 to 2, which merge into 0 to
    // 2.
    const Case cases[] = {
        {"after a linked word", linked, 4, 4, 2, std::nullopt, {{0, 6, linkStyle("https://a.b")}}},
        {"at 0 before a coloured run", colored, 0, 0, 2, std::nullopt, {{0, 6, colorStyle(7)}}},
        {"given style overrides", colored, 4, 4, 2, linkStyle("https://c.d"),
         {{0, 4, colorStyle(7)}, {4, 6, linkStyle("https://c.d")}}},
        {"empty given style inserts plain text", colored, 2, 2, 1, DocumentInlineStyle(),
         {{0, 2, colorStyle(7)}, {3, 5, colorStyle(7)}}},
        {"replacing a styled range", colored, 1, 3, 0, std::nullopt, {{0, 2, colorStyle(7)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.style.replaceRange(c.start, c.end, c.length, c.inserted).runs(), c.runs);
    }
    // Reversed or negative bounds raise a range error instead of being swapped or clamped. An edit
    // and a selection have different messages.
    EXPECT_EQ(thrownMessage<RangeError>([&] { linked.replaceRange(2, 1, 0); }), q("Geçersiz metin değişikliği."));
    EXPECT_EQ(thrownMessage<RangeError>([&] { linked.clearRange(-1, 1); }), q("Geçersiz metin seçimi."));
    EXPECT_EQ(thrownMessage<RangeError>([&] { linked.slice(2, 1); }), q("Geçersiz metin seçimi."));
}

TEST(DocumentTextStyle, RangeTransformsSplitAndClearRuns)
{
    const DocumentTextStyle colored(DocumentBlockStyle(), {{0, 6, colorStyle(7)}});
    // The link reaches to 8 although the colour ends at 6. Units 2 to 6 therefore get both, while
    // 6 to 8 start from an empty style and get the link alone.
    const DocumentTextStyle linked = colored.applyRange(2, 8, [](const DocumentInlineStyle &s) {
        return s.copyWith({.link = q("https://a.b")});
    });
    const DocumentInlineStyle both(7, {}, {}, q("https://a.b"));
    EXPECT_EQ(linked.runs(), (QList<DocumentStyleRun>{{0, 2, colorStyle(7)}, {2, 6, both}, {6, 8, linkStyle("https://a.b")}}));
    // Clearing removes styles but no text, so the remainder keeps its offsets at 0 to 1 and 7 to
    // 8. Slicing counts from the cut instead: 1 to 3 becomes 0 to 2.
    EXPECT_EQ(linked.clearRange(1, 7).runs(), (QList<DocumentStyleRun>{{0, 1, colorStyle(7)}, {7, 8, linkStyle("https://a.b")}}));
    EXPECT_EQ(linked.slice(1, 3).runs(), (QList<DocumentStyleRun>{{0, 1, colorStyle(7)}, {1, 2, both}}));
    // At the border 2 the plain call answers with the run that starts there, and passing true
    // answers with the run that ends there. Offset 8 is past the last run and yields an empty
    // style.
    EXPECT_EQ(linked.styleAt(2), both);
    EXPECT_EQ(linked.styleAt(2, true), colorStyle(7));
    EXPECT_EQ(linked.styleAt(8), DocumentInlineStyle());
}

TEST(DocumentTextStyle, CopyWithTellsOmittedFromRemoved)
{
    const DocumentBlockStyle block(true, DocumentListStyle::bullet, DocumentAlignment::center, 2, 1, 1);
    // A field left out of the change keeps its value, while an explicit nullptr removes it. Mixing
    // up the two would make changing one field wipe the others.
    EXPECT_EQ(block.copyWith({.spaceAfter = 3}).lineHeight(), 2);
    EXPECT_FALSE(block.copyWith({.lineHeight = nullptr}).lineHeight());
    const DocumentInlineStyle style(1, 2, 10, q("https://a.b"));
    EXPECT_EQ(style.copyWith({.color = nullptr}), DocumentInlineStyle({}, 2, 10, q("https://a.b")));
    EXPECT_EQ(style.copyWith({.fontSize = 12.0}).fontSize(), 12);
}
