/*
 * Pins how a text format, made of a heading level, mark runs and a style, is stored, read and
 * carried through edits. Runs are half-open ranges of UTF-16 offsets, and tests state exact ranges
 * before and after each operation. Several JSON writers treat the style differently, so their
 * outputs are compared side by side. The edit tests go from replaceRange, which is told what
 * changed, to rebaseText, which works it out from the old and new text. Exact error messages are
 * compared as well, since they show which check came first.
 */
#include "domain/document/document_text_format.h"

#include "document_test_support.h"

using namespace orvel;
using namespace orvel::document_test;

namespace {

// Marks are bits of one integer: bold and italic together are 3, and underline appears below as 4.
constexpr int kBold = 1;
constexpr int kItalic = 2;

// Heading 0 and no style, so only the runs can account for a result.
DocumentTextFormat runs(QList<DocumentTextRun> list) { return DocumentTextFormat(0, list); }

// Gives a style with one inline run and default block settings. Tests use it to show that style
// runs follow the same range rules as mark runs.
DocumentTextStyle colored(int start, int end)
{
    return DocumentTextStyle(DocumentBlockStyle(), {{start, end, DocumentInlineStyle(0xFF000000, {}, {}, {})}});
}

// "a", U+1F600 as a surrogate pair, "b": offset 2 splits the pair.
const QString kEmojiText = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");

} // namespace

// toJson writes version 2 only when there is a style. The nullable writer turns an empty format
// into null, and the legacy writer also drops the style, so a format with nothing but a style
// becomes null there.
TEST(DocumentTextFormat, WritersChooseTheVersionByWhatTheFormatCarries)
{
    struct Case {
        const char *name;
        DocumentTextFormat format;
        // A null pointer in nullable means that the nullable writer must give the same text as
        // toJson.
        const char *json, *nullable, *legacy;
    };
    const DocumentTextStyle quoted(DocumentBlockStyle(true, DocumentListStyle::none, DocumentAlignment::start, {}, 0, 0));
    const char *quotedJson = "{\"version\":2,\"heading\":0,\"runs\":[],\"style\":{\"version\":1,\"block\":{\"quote\":true,"
                             "\"list\":\"none\",\"align\":\"start\",\"line_height\":null,\"space_before\":0.0,"
                             "\"space_after\":0.0},\"runs\":[]}}";
    const Case cases[] = {
        {"empty", DocumentTextFormat(), "{\"version\":1,\"heading\":0,\"runs\":[]}", "null", "null"},
        {"heading only", DocumentTextFormat(2), "{\"version\":1,\"heading\":2,\"runs\":[]}",
         "{\"version\":1,\"heading\":2,\"runs\":[]}", "{\"version\":1,\"heading\":2,\"runs\":[]}"},
        {"style only", DocumentTextFormat(0, {}, quoted), quotedJson, quotedJson, "null"},
        {"runs and style", DocumentTextFormat(1, {{0, 2, kBold}}, quoted),
         "{\"version\":2,\"heading\":1,\"runs\":[{\"start\":0,\"end\":2,\"marks\":1}],\"style\":{\"version\":1,\"block\":"
         "{\"quote\":true,\"list\":\"none\",\"align\":\"start\",\"line_height\":null,\"space_before\":0.0,"
         "\"space_after\":0.0},\"runs\":[]}}",
         nullptr, "{\"version\":1,\"heading\":1,\"runs\":[{\"start\":0,\"end\":2,\"marks\":1}]}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writeJson(c.format.toJson()), q(c.json));
        EXPECT_EQ(writeJson(c.format.toNullableJson()), q(c.nullable ? c.nullable : c.json));
        EXPECT_EQ(writeJson(c.format.toLegacyNullableJson()), q(c.legacy));
        // The database value follows the legacy form: SQL null when neither heading nor runs
        // remain. The style is absent from it and has to be stored separately, or it is lost.
        const SqlValue column = c.format.toDatabaseValue();
        EXPECT_EQ(column.isNull() ? q("null") : column.toText(), q(c.legacy));
    }
    EXPECT_TRUE(DocumentTextFormat().isEmpty());
    // Null and an explicit version 1 object with no content read as the same empty format.
    EXPECT_EQ(DocumentTextFormat::fromJson(nullptr, q("ab")), DocumentTextFormat());
    EXPECT_EQ(DocumentTextFormat::fromJson(json("{\"version\":1,\"heading\":0,\"runs\":[]}"), q("")), DocumentTextFormat());
}

TEST(DocumentTextFormat, DatabaseFormKeepsTheStyleInItsOwnColumn)
{
    const QString text = q("abcd");
    const DocumentTextFormat format(3, {{1, 3, kItalic}}, colored(0, 4));
    // Both stored values are needed to get the format back: heading and runs come from the first,
    // the style from the last argument.
    const DocumentTextFormat read = DocumentTextFormat::fromDatabaseValue(format.toDatabaseValue(), text,
                                                                          format.style().toDatabaseValue());
    EXPECT_EQ(read, format);
    EXPECT_EQ(DocumentTextFormat::fromDatabaseValue(SqlValue(), text), DocumentTextFormat());
    // toJson gives version 2 here because of the style. The format column accepts version 1 only,
    // so the style cannot arrive by two routes.
    EXPECT_EQ(thrownMessage<FormatError>([&] {
                  DocumentTextFormat::fromDatabaseValue(SqlValue(writeJson(format.toJson())), text);
              }),
              q("Metin biçimi sözleşmesi geçersiz."));
    // A numeric column value has its own message, because it fails before there is any JSON to
    // read.
    EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentTextFormat::fromDatabaseValue(SqlValue(2.5), text); }),
              q("Metin biçimi JSON metni olmalı."));
    // The text breaks off inside the object. Only the error type is checked here, not the wording.
    EXPECT_THROW(DocumentTextFormat::fromDatabaseValue(SqlValue(q("{\"version\"")), text), FormatError);
}

// All cases are read against the text "ab", so valid offsets are 0 to 2.
TEST(DocumentTextFormat, ReaderRefusesBadInputWithItsMessages)
{
    const std::string style = "{\"version\":1,\"block\":{\"quote\":true,\"list\":\"none\",\"align\":\"start\","
                              "\"line_height\":null,\"space_before\":0,\"space_after\":0},\"runs\":[]}";
    // allowExtended decides whether version 2 is accepted; when it is false, an otherwise valid
    // styled format is refused.
    struct Case { std::string json; bool allowExtended; const char *message; };
    // The cases also fix the order of checks. Three runs for two code units fail on their number
    // before their ranges are looked at. Heading 9 with a run starting at -1 reports the run, not
    // the heading. An end of 99999999999 does not fit a 32-bit int, yet must be reported as not
    // matching the text, just like an end of 3.
    const Case cases[] = {
        {"[]", true, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runs\":[],\"style\":" + style + "}", true, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":2,\"heading\":0,\"runs\":[],\"style\":" + style + "}", false, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":2,\"heading\":0,\"runs\":[],\"extra\":null}", true, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":1.0,\"heading\":0,\"runs\":[]}", true, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":1,\"heading\":1e0,\"runs\":[]}", true, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runz\":[]}", true, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runs\":{}}", true, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":3,\"heading\":0,\"runs\":[]}", true, "Metin biçimi sözleşmesi geçersiz."},
        {"{\"version\":1,\"heading\":4,\"runs\":[]}", true, "Başlık düzeyi 0..3 olmalı."},
        {"{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":1,\"marks\":1},{\"start\":1,\"end\":2,\"marks\":2},"
         "{\"start\":2,\"end\":3,\"marks\":1}]}", true, "Metin biçimi aralık sayısı geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":1}]}", true, "Metin biçimi aralığı geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":1,\"marks\":\"1\"}]}", true, "Metin biçimi aralığı geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":1.5,\"marks\":1}]}", true, "Metin biçimi aralığı geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":1,\"marks\":16}]}", true, "Metin biçimi aralıkları geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runs\":[{\"start\":1,\"end\":1,\"marks\":1}]}", true, "Metin biçimi aralıkları geçersiz."},
        {"{\"version\":1,\"heading\":9,\"runs\":[{\"start\":-1,\"end\":1,\"marks\":1}]}", true, "Metin biçimi aralıkları geçersiz."},
        {"{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":3,\"marks\":1}]}", true, "Metin biçimi aralığı metinle eşleşmiyor."},
        {"{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":99999999999,\"marks\":1}]}", true, "Metin biçimi aralığı metinle eşleşmiyor."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentTextFormat::fromJson(Json::parse(c.json), q("ab"), c.allowExtended); }),
                  q(c.message));
    }
    // The third argument is left out here and version 2 is accepted, so callers get the extended
    // form unless they turn it off.
    const DocumentTextFormat extended =
        DocumentTextFormat::fromJson(Json::parse("{\"version\":2,\"heading\":0,\"runs\":[],\"style\":" + style + "}"), q("ab"));
    EXPECT_TRUE(extended.style().block().quote());
}

TEST(DocumentTextFormat, TextBoundariesNeverSplitASurrogatePair)
{
    // The emoji takes two of the four code units: a is at 0, the pair at 1 and 2, b at 3.
    EXPECT_EQ(kEmojiText.size(), 4);
    // Offsets outside the text are answered with false rather than an error, so callers may ask
    // about any number. The end of the text, 4, does count as a boundary.
    for (int offset : {-1, 2, 5})
        EXPECT_FALSE(DocumentTextFormat::isTextBoundary(kEmojiText, offset)) << offset;
    for (int offset : {0, 1, 3, 4})
        EXPECT_TRUE(DocumentTextFormat::isTextBoundary(kEmojiText, offset)) << offset;
    EXPECT_EQ(thrownMessage<FormatError>([] { runs({{0, 2, kBold}}).validateForText(kEmojiText); }),
              q("Metin biçimi aralığı metinle eşleşmiyor."));
    // Style runs are held to the same boundaries but report with a message of their own.
    EXPECT_EQ(thrownMessage<FormatError>([] { DocumentTextFormat(0, {}, colored(0, 2)).validateForText(kEmojiText); }),
              q("Metin stili aralıkları metinle eşleşmiyor."));

    // Replacing the emoji by another one that shares the high surrogate must move the
    // whole pair, not just its second half.
    const QString other = QString::fromUtf8("a\xF0\x9F\x98\x81" "b");
    // The two emojis differ only in their low surrogate. A plain comparison of code units would
    // place the change at 2, inside the pair.
    EXPECT_EQ(runs({{1, 3, kBold}}).rebaseText(kEmojiText, other).runs(), (QList<DocumentTextRun>{{1, 3, kBold}}));
    // Removing the pair takes out two code units, so the italic run on b moves from 3..4 to 1..2.
    EXPECT_EQ(runs({{0, 1, kBold}, {3, 4, kItalic}}).rebaseText(kEmojiText, q("ab")).runs(),
              (QList<DocumentTextRun>{{0, 1, kBold}, {1, 2, kItalic}}));
}

TEST(DocumentTextFormat, ConstructorNormalisesRuns)
{
    // Runs that touch and have equal marks become one: 0..2 and 2..4 turn into 0..4. The italic
    // run touches as well but differs in marks and stays separate.
    EXPECT_EQ(runs({{0, 2, kBold}, {2, 4, kBold}, {4, 5, kItalic}}).runs(),
              (QList<DocumentTextRun>{{0, 4, kBold}, {4, 5, kItalic}}));
    // In turn a negative start, an empty range, a run without marks and an overlap. The last one
    // is well formed by itself and is refused because it begins inside 0..2.
    for (const DocumentTextRun &bad : {DocumentTextRun{-1, 1, 1}, DocumentTextRun{2, 2, 1}, DocumentTextRun{0, 3, 0},
                                       DocumentTextRun{1, 3, 1}}) {
        EXPECT_EQ(thrownMessage<FormatError>([&] { runs({{0, 2, kItalic}, bad}); }), q("Metin biçimi aralıkları geçersiz."));
    }
    // Bad runs report before a bad heading.
    EXPECT_EQ(thrownMessage<FormatError>([] { DocumentTextFormat(7, {{0, 0, 1}}); }), q("Metin biçimi aralıkları geçersiz."));
    // withHeading applies the same 0..3 limit as the constructor.
    EXPECT_EQ(thrownMessage<FormatError>([] { DocumentTextFormat().withHeading(-1); }), q("Başlık düzeyi 0..3 olmalı."));
}

// New text takes one set of marks. For a replacement they come from the first replaced character,
// for an insertion from the character before it, and at offset 0 from the first character.
TEST(DocumentTextFormat, ReplaceRangeCarriesMarksAcrossEdits)
{
    struct Case {
        const char *name;
        QList<DocumentTextRun> before;
        int start, end, length;
        QList<DocumentTextRun> after;
    };
    // In the case across two runs, 2..6 becomes three new characters. They take bold from offset
    // 2, so bold covers 0..5, and the italic rest 6..8 moves back by one to 5..7.
    const Case cases[] = {
        {"typing at the end of a bold run continues it", {{0, 4, kBold}}, 4, 4, 3, {{0, 7, kBold}}},
        {"typing at 0 before a bold run takes it", {{0, 4, kBold}}, 0, 0, 2, {{0, 6, kBold}}},
        {"replacing across two runs", {{0, 4, kBold}, {4, 8, kItalic}}, 2, 6, 3, {{0, 5, kBold}, {5, 7, kItalic}}},
        {"typing inside a run leaves one run", {{0, 4, kBold}}, 2, 2, 5, {{0, 9, kBold}}},
        {"typing after an unmarked character takes nothing", {{0, 4, kBold}}, 5, 5, 1, {{0, 4, kBold}}},
        {"typing into unmarked text at 0", {}, 0, 0, 3, {}},
        {"deleting a whole run", {{2, 4, kBold}, {4, 6, kItalic}}, 2, 4, 0, {{2, 4, kItalic}}},
        {"replacing from a run's start takes that run", {{0, 2, kItalic}, {2, 4, kBold}}, 2, 3, 2, {{0, 2, kItalic}, {2, 5, kBold}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runs(c.before).replaceRange(c.start, c.end, c.length).runs(), c.after);
    }
    // A wrong edit range is a RangeError, unlike the FormatError for bad stored data, so callers
    // can tell the two apart. Note that the offsets are checked even when there are no runs.
    for (const auto &[start, end, length] : {std::tuple{-1, 0, 0}, std::tuple{2, 1, 0}, std::tuple{0, 0, -1}})
        EXPECT_EQ(thrownMessage<RangeError>([&] { runs({}).replaceRange(start, end, length); }), q("Geçersiz metin değişikliği."));
    // The inline style follows the same rule.
    const DocumentTextFormat styled(0, {}, colored(0, 4));
    // Inserting two characters at the end of 0..4 extends the style run to 0..6.
    EXPECT_EQ(styled.replaceRange(4, 4, 2).style(), colored(0, 6));
}

// Only the old and new text are given. The result must equal that of replaceRange on the part
// between the common start and the common end.
TEST(DocumentTextFormat, RebaseTextFindsTheChangedMiddle)
{
    struct Case {
        const char *name;
        QList<DocumentTextRun> before;
        const char *oldText, *newText;
        QList<DocumentTextRun> after;
    };
    // With repeated letters the place of the change is ambiguous: "aa" to "aaa" could be an
    // insertion anywhere. Each choice takes bold from a neighbour, so the run becomes 0..3 either
    // way.
    const Case cases[] = {
        {"insertion after the second letter", {{0, 4, kBold}}, "abcd", "abxcd", {{0, 5, kBold}}},
        {"deleting the marked middle", {{1, 3, kBold}}, "abcd", "ad", {}},
        {"appending continues the last letter", {{2, 4, kItalic}}, "abcd", "abcdef", {{2, 6, kItalic}}},
        {"repeated letters", {{0, 2, kBold}}, "aa", "aaa", {{0, 3, kBold}}},
        {"same text", {{0, 1, kBold}}, "ab", "ab", {{0, 1, kBold}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runs(c.before).rebaseText(q(c.oldText), q(c.newText)).runs(), c.after);
    }
    // The run would be too long for the new text as well, but the old text is what it has to match
    // before anything is moved.
    EXPECT_EQ(thrownMessage<FormatError>([] { runs({{0, 5, kBold}}).rebaseText(q("abc"), q("abcd")); }),
              q("Metin biçimi aralığı metinle eşleşmiyor."));
    // Without runs nothing is checked, so a heading travels to any text.
    EXPECT_EQ(DocumentTextFormat(2).rebaseText(q("x"), q("yz")), DocumentTextFormat(2));
}

TEST(DocumentTextFormat, MarksQueriesAndRangeTransforms)
{
    const DocumentTextFormat format = runs({{0, 2, kBold}, {4, 6, kBold | kItalic}});
    // Offset 2 is the first character after the bold run, since run ends are exclusive. With the
    // second argument true, the character before the offset is asked instead, which is still bold.
    EXPECT_EQ(format.marksAt(2), 0);
    EXPECT_EQ(format.marksAt(2, true), kBold);
    EXPECT_FALSE(format.hasMark(0, 6, DocumentTextMark::bold)); // unmarked gap [2, 4)
    EXPECT_TRUE(format.hasMark(4, 6, DocumentTextMark::italic));
    // An empty range asks about a single position: 1 lies inside the bold run, so the answer is
    // true.
    EXPECT_TRUE(format.hasMark(1, 1, DocumentTextMark::bold));
    EXPECT_FALSE(format.hasMark(2, 2, DocumentTextMark::bold)); // looks at the character after

    // The gap 2..4 gains bold and joins 0..2. Offset 4 already has bold and keeps its italic, so
    // the second run starts there as before.
    EXPECT_EQ(format.applyMark(1, 5, DocumentTextMark::bold, true).runs(),
              (QList<DocumentTextRun>{{0, 4, kBold}, {4, 6, kBold | kItalic}}));
    // Taking bold away leaves 0..2 without marks, and such a run must vanish, because a run with
    // marks 0 is not allowed.
    EXPECT_EQ(format.applyMark(0, 6, DocumentTextMark::bold, false).runs(), (QList<DocumentTextRun>{{4, 6, kItalic}}));
    EXPECT_EQ(runs({}).applyMark(1, 3, DocumentTextMark::underline, true).runs(), (QList<DocumentTextRun>{{1, 3, 4}}));
    // A caret without a selection changes nothing, even at an unmarked offset.
    EXPECT_EQ(format.applyMark(3, 3, DocumentTextMark::bold, true), format);

    const DocumentTextFormat styled(1, format.runs(), colored(0, 6));
    // Clearing the middle cuts the style run 0..6 into 0..1 and 5..6, hence two runs. The heading
    // applies to the whole block and is not touched by a range operation.
    const DocumentTextFormat cleared = styled.clearRange(1, 5);
    EXPECT_EQ(cleared.runs(), (QList<DocumentTextRun>{{0, 1, kBold}, {5, 6, kBold | kItalic}}));
    EXPECT_EQ(cleared.style().runs().size(), 2);
    EXPECT_EQ(cleared.headingLevel(), 1);

    // Runs are cut to 1..5 and then shifted back by 1: bold 1..2 becomes 0..1, and 4..5 becomes
    // 3..4. The heading of the slice is the third argument, not taken from the source.
    EXPECT_EQ(format.slice(1, 5, 3), DocumentTextFormat(3, {{0, 1, kBold}, {3, 4, kBold | kItalic}}));
    EXPECT_EQ(format.slice(3, 3, 0), DocumentTextFormat());
    EXPECT_EQ(thrownMessage<RangeError>([&] { format.slice(3, 2, 0); }), q("Geçersiz metin seçimi."));
    EXPECT_EQ(thrownMessage<RangeError>([&] { format.applyMark(-1, 2, DocumentTextMark::bold, true); }),
              q("Geçersiz metin seçimi."));
}

// Reading normalises as the constructor does, so text with split runs is accepted but written back
// in merged form. The rewritten JSON may thus differ from what was read.
TEST(DocumentTextFormat, TouchingEqualRunsAreReadAsOne)
{
    const DocumentTextFormat format = DocumentTextFormat::fromJson(
        json("{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":1,\"marks\":3},{\"start\":1,\"end\":2,\"marks\":3}]}"),
        q("ab"));
    EXPECT_EQ(writeJson(format.toJson()), q("{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":2,\"marks\":3}]}"));
}

TEST(DocumentTextFormat, EqualFormatsHashEqually)
{
    const DocumentTextFormat a(1, {{0, 2, kBold}, {2, 3, kItalic}}, colored(0, 1));
    // The bold range is given in two pieces that merge into the single run of a. Equality and hash
    // must both work on the merged form, or equal formats would land apart in a hash set.
    const DocumentTextFormat b = DocumentTextFormat(1, {{0, 1, kBold}, {1, 2, kBold}, {2, 3, kItalic}}, colored(0, 1));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Heading and style each count towards equality even when the runs are the same.
    EXPECT_NE(a, a.withHeading(2));
    EXPECT_NE(a, a.withStyle({}));
}
