/*
 * Fixes what a creator template accepts, how it is written to JSON and read back, and when a
 * column counts as having content. Templates are built from plain field structs, and the
 * constructor, copyWith and fromJson each refuse a layout whose counts do not match the blocks.
 * Direct construction mostly reports an ArgumentError, while reading stored JSON reports a
 * FormatError. The codec at the end wraps a list of templates as a versioned library.
 */
#include "domain/models/creator/templates/creator_column_rules.h"
#include "domain/models/creator/templates/creator_template.h"
#include "domain/models/creator/templates/creator_template_codec.h"

#include "domain/document/document_test_support.h"

#include <QRegularExpression>
#include <limits>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::document_test;
using namespace Qt::StringLiterals;

namespace {

// Builds a block from a title plus optional fields given by name. The title argument replaces any
// title in fields.
CreatorIdeaDocumentBlock block(const QString &title, CreatorIdeaDocumentBlock fields = {})
{
    fields.title = title;
    // A creation time left at its default gets a fixed one, so that blocks built separately
    // compare equal and the JSON text is predictable.
    if (fields.createdAt == Instant())
        fields.createdAt = Instant::utc(2024, 5, 1, 10);
    return fields;
}

// A valid set of fields that tests then change in one place. Without a layout the template makes
// its own: a single column of weight 1.0 holding all the blocks.
CreatorTemplateFields templateFields(QList<CreatorIdeaDocumentBlock> blocks = {block(u"Giriş"_s)},
                                     std::optional<CreatorTemplateLayout> layout = std::nullopt)
{
    return {.id = u"0f8fad5b-d9cb-469f-a165-70867728950e"_s,
            .name = u"Video planı"_s,
            .blocks = std::move(blocks),
            .layout = std::move(layout),
            .createdAt = Instant::utc(2024, 5, 1, 10),
            .updatedAt = Instant::utc(2024, 5, 2, 10)};
}

} // namespace

// The default layout follows from the number of blocks, so it is left out of the JSON and rebuilt
// on reading. Both forms must read back equal.
TEST(CreatorTemplate, WritesLayoutOnlyWhenItIsNotTheDefaultAndReadsBackEqual)
{
    const CreatorTemplate plain(templateFields());
    const Json plainJson = plain.toJson();
    // Compares the complete text, which fixes the key order, the UTC times with milliseconds, and
    // planned_date written as null rather than left out.
    EXPECT_EQ(writeJson(plainJson),
              u"{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"name\":\"Video planı\","
              u"\"created_at\":\"2024-05-01T10:00:00.000Z\",\"updated_at\":\"2024-05-02T10:00:00.000Z\","
              u"\"blocks\":[{\"depth\":0,\"title\":\"Giriş\",\"is_completed\":false,"
              u"\"created_at\":\"2024-05-01T10:00:00.000Z\",\"block_type\":\"paragraph\",\"priority\":3,"
              u"\"planned_date\":null}]}"_s);
    EXPECT_EQ(CreatorTemplate::fromJson(plainJson), plain);

    // One column with one block differs from the default only by its weight of 2.0, and that alone
    // must bring the layout into the JSON.
    const CreatorTemplate wide(templateFields({block(u"Giriş"_s)}, CreatorTemplateLayout(1, {2.0}, {1})));
    const Json wideJson = wide.toJson();
    EXPECT_EQ(writeJson(wideJson.at("layout")), u"{\"count\":1,\"weights\":[2.0],\"block_counts\":[1]}"_s);
    EXPECT_EQ(CreatorTemplate::fromJson(wideJson), wide);
    // The layout takes part in equality, so two templates with the same blocks but different
    // widths differ.
    EXPECT_FALSE(CreatorTemplate::fromJson(wideJson) == plain);

    // No blocks is a valid template; its default layout is one column with a count of 0.
    const CreatorTemplate empty(templateFields({}));
    EXPECT_EQ(empty.layout(), CreatorTemplateLayout(1, {1.0}, {0}));
    EXPECT_FALSE(empty.toJson().contains("layout"));
}

// Every case breaks one rule on otherwise valid fields. An empty argument name marks an
// ArgumentError about how two fields relate, such as updatedAt lying before createdAt. The layout
// case claims 1 + 1 blocks where the template has one.
TEST(CreatorTemplate, ChecksItsFieldsInOrder)
{
    const QString name200 = QString(200, u'a');
    struct Case {
        const char *label;
        std::function<void(CreatorTemplateFields &)> change;
        const char *argument; // the argument name of an ArgumentError; nullptr for a FormatError
        QString message;
    };
    const Case cases[] = {
        {"blank id", [](auto &f) { f.id = u"  "_s; }, "id", u"must be 1..256 characters"_s},
        {"long id", [](auto &f) { f.id = QString(257, u'x'); }, "id", u"must be 1..256 characters"_s},
        {"201 name", [&](auto &f) { f.name = name200 + u"b"_s; }, "name", u"must be 1..200 characters"_s},
        {"line break", [](auto &f) { f.name = u"a\rb"_s; }, "name", u"must not contain line breaks"_s},
        {"format",
         [](auto &f) { f.blocks[0].textFormat = DocumentTextFormat(1); },
         nullptr,
         u"Biçimli metin şablon aktarımı bu sürümde henüz desteklenmiyor. İçerik belgesindeki biçim korunuyor."_s},
        {"table", [](auto &f) { f.blocks[0].table = DocumentTable::blank(); }, nullptr,
         u"Tablolu şablon aktarımı bu sürümde henüz desteklenmiyor. İçerik belgesindeki tablo korunuyor."_s},
        {"times", [](auto &f) { f.updatedAt = f.createdAt.addSeconds(-1); }, "",
         u"updatedAt must not precede createdAt"_s},
        {"layout sum", [](auto &f) { f.layout = CreatorTemplateLayout(2, {1.0, 1.0}, {1, 1}); }, "",
         u"layout.blockCounts must add up to the number of template blocks"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CreatorTemplateFields fields = templateFields();
        c.change(fields);
        // An ArgumentError also carries the name of the argument, which thrownMessage does not
        // return, so this branch catches the error itself.
        if (c.argument) {
            try {
                // The braces matter: CreatorTemplate(fields); as a statement would declare a new
                // variable called fields instead of building a template from it.
                CreatorTemplate{fields};
                // Reached only when nothing was thrown. Without it, a wrongly accepted value would
                // pass the test unnoticed.
                ADD_FAILURE() << "accepted";
            } catch (const ArgumentError &error) {
                EXPECT_EQ(error.name(), QString::fromLatin1(c.argument));
                EXPECT_EQ(error.message(), c.message);
            }
        } else {
            EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorTemplate{fields}; }), c.message);
        }
    }
    // The name is 2 + 200 + 1 = 203 characters long and still passes, because the limit of 200
    // applies after trimming.
    CreatorTemplateFields padded = templateFields();
    padded.name = u"  "_s + name200 + u" "_s;
    EXPECT_EQ(CreatorTemplate(padded).name(), name200);
    // An empty format is no format: it neither fails nor makes templates differ.
    CreatorTemplateFields emptyFormat = templateFields();
    emptyFormat.blocks[0].textFormat = DocumentTextFormat();
    EXPECT_EQ(CreatorTemplate(emptyFormat), CreatorTemplate(templateFields()));
}

TEST(CreatorTemplate, CopyWithRunsTheChecksAgain)
{
    const CreatorTemplate original(templateFields({block(u"a"_s), block(u"b"_s)}));
    const QList<CreatorIdeaDocumentBlock> three = {block(u"a"_s), block(u"b"_s), block(u"c"_s)};
    // The copy keeps the old layout, whose single column counts two blocks, so three blocks no
    // longer add up.
    EXPECT_THROW(original.copyWith({.blocks = three}), ArgumentError);
    // Blocks and layout have to be changed in the same call: 2 + 1 matches the three new blocks.
    const CreatorTemplate split = original.copyWith({.blocks = three, .layout = CreatorTemplateLayout(2, {1.0, 1.0}, {2, 1})});
    EXPECT_EQ(split.id(), original.id());
    EXPECT_EQ(split.blocks().size(), 3);
    EXPECT_EQ(split.layout().blockCounts(), (QList<qint64>{2, 1}));
}

// A layout checks only itself here; whether its counts fit a template's blocks is checked when the
// two meet.
TEST(CreatorTemplateLayout, ValidatesCountWeightsAndBlockCounts)
{
    struct Case {
        qint64 count;
        QList<double> weights;
        QList<qint64> blockCounts;
        const char *argument;
        const char *message;
    };
    // The two count cases pass empty lists as well, yet the error names count, so the count is
    // checked before the list lengths. Zero and infinite weights are refused, while a block count
    // may be 0 but not negative.
    const Case cases[] = {
        {0, {}, {}, "count", "pozitif tam sayı olmalı"},
        {524289, {}, {}, "count", "sütun düzeni 1 MiB taşıma bütçesine sığmıyor"},
        {2, {1.0}, {1, 1}, "weights", "must contain exactly count values"},
        {2, {1.0, 1.0}, {1}, "blockCounts", "must contain exactly count values"},
        {2, {1.0, 0.0}, {1, 1}, "weights", "must contain positive finite values"},
        {1, {qInf()}, {1}, "weights", "must contain positive finite values"},
        {1, {1.0}, {-1}, "blockCounts", "must contain non-negative values"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            CreatorTemplateLayout(c.count, c.weights, c.blockCounts);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QString::fromLatin1(c.argument));
            EXPECT_EQ(error.message(), q(c.message));
        }
    }
    EXPECT_NO_THROW(validateCreatorColumnCount(1));
    // The largest count accepted on its own; 524289 is refused in the table above.
    EXPECT_NO_THROW(validateCreatorColumnCount(524288));
    EXPECT_THROW(CreatorTemplateLayout::single(-1), ArgumentError);
    EXPECT_EQ(CreatorTemplateLayout(1, {1.0}, {0}), CreatorTemplateLayout::single(0));
    // The argument is the template's number of blocks. A single column of two is the default for
    // two blocks but not for three, where it has to be written out.
    EXPECT_TRUE(CreatorTemplateLayout::single(2).isDefaultSingle(2));
    EXPECT_FALSE(CreatorTemplateLayout::single(2).isDefaultSingle(3));
}

// Each column costs six bytes: "1.0," in weights and "0," in block_counts. 174755 * 6 is 1048530,
// less the two commas missing at the ends is 1048528, and the keys, brackets and the count itself
// add 47, which gives 1048575.
TEST(CreatorTemplateLayout, RefusesALayoutWhoseJsonExceedsOneMebibyte)
{
    // 174,755 columns of weight 1.0 and no blocks write 1,048,575 bytes; each weight of 1.25
    // instead adds one byte.
    const auto layout = [](int longWeights) {
        QList<double> weights(174755, 1.0);
        for (int i = 0; i < longWeights; ++i)
            weights[i] = 1.25;
        // This count is well below 524288, so the check on the count lets it through and the size
        // of the JSON decides.
        return CreatorTemplateLayout(174755, weights, QList<qint64>(174755, 0));
    };
    // The limit is inclusive: one longer weight makes exactly 1048576 bytes and is accepted, a
    // second one goes over by a byte.
    EXPECT_EQ(writeJsonUtf8(layout(1).toJson()).size(), 1048576u);
    EXPECT_EQ(thrownMessage<FormatError>([&] { layout(2); }), u"Şablon sütun düzeni 1 MiB bütçesini aşıyor."_s);
}

// Each case starts from valid JSON and spoils one value, so the message can be traced to that
// value alone.
TEST(CreatorTemplateJson, RefusesMalformedInputWithItsMessage)
{
    const Json valid = CreatorTemplate(templateFields()).toJson();
    // Works on a copy of the valid JSON, so cases do not affect each other. The key is added when
    // the block does not have it, as with table_data.
    const auto withBlock = [&](const char *key, Json value) {
        Json json = valid;
        json["blocks"][0][key] = std::move(value);
        return json;
    };
    // Does the same for a key of the template itself, and adds layout, which the valid JSON lacks
    // because its layout is the default.
    const auto withMember = [&](const char *key, Json value) {
        Json json = valid;
        json[key] = std::move(value);
        return json;
    };
    struct Case {
        Json json;
        const char *message;
    };
    // A wrong type, such as a depth of 1.5, gets the message about invalid fields, while the right
    // type out of range, such as priority 6 or depth -1, gets the one about metadata. The last two
    // cases show an argument error from the model being rewrapped as a FormatError with its text
    // appended, so callers of fromJson need not handle both types.
    const Case cases[] = {
        {Json::array(), "Creator template must be an object"},
        {withMember("name", 5), "Creator template has invalid fields"},
        {withMember("blocks", Json::array({1})), "Creator template block must be an object"},
        {withBlock("table_data", Json::object()), "Tablolu şablon biçimi desteklenmiyor."},
        {withBlock("depth", 1.5), "Creator template block has invalid fields"},
        {withBlock("planned_date", 3), "Creator template block has invalid fields"},
        {withBlock("priority", 6), "Creator template block metadata is invalid"},
        {withBlock("depth", -1), "Creator template block metadata is invalid"},
        {withBlock("block_type", "heading"), "Unknown Creator template block type: heading"},
        {withMember("layout", json(R"({"count":1,"weights":[1.0],"block_counts":[2]})")),
         "Creator template layout block counts do not match blocks"},
        {withMember("layout", json(R"({"count":1,"weights":["1"],"block_counts":[1]})")),
         "Creator template layout weights are invalid"},
        {withMember("layout", json(R"({"count":0,"weights":[],"block_counts":[]})")),
         "Creator template layout is invalid: Invalid argument(s) (count): pozitif tam sayı olmalı"},
        {withMember("updated_at", "2024-04-01T00:00:00Z"),
         "Creator template has invalid dates: Invalid argument(s): updatedAt must not precede createdAt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorTemplate::fromJson(c.json); }), q(c.message));
    }
    // A null table_data counts as no table, whereas even an empty object is refused above.
    EXPECT_NO_THROW(CreatorTemplate::fromJson(withBlock("table_data", nullptr)));
}

// Two blocks in three columns: counts that wrap a signed sum around to two must not pass.
TEST(CreatorTemplateLayout, BlockCountsMustAddUpWithoutOverflow)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    struct Case {
        const char *label;
        QList<qint64> blockCounts;
        bool accepted;
    };
    // The largest qint64 is 2^63 - 1, so max + max + 4 is 2^64 + 2, which wraps to 2 in 64 bits,
    // exactly the number of blocks. The sum overflows at a different step in each order, hence a
    // case from either end.
    const Case cases[] = {
        {"wraps to two from the front", {max, max, 4}, false},
        {"wraps to two from the back", {4, max, max}, false},
        {"one huge column", {max, 0, 0}, false},
        {"one short", {1, 0, 0}, false},
        {"one over", {2, 1, 0}, false},
        {"split", {1, 0, 1}, true},
        {"all in the last", {0, 0, 2}, true},
    };
    const QList<CreatorIdeaDocumentBlock> blocks = {block(u"a"_s), block(u"b"_s)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const CreatorTemplateLayout layout(3, {1.0, 1.0, 1.0}, c.blockCounts);
        // The layout itself accepts such counts, since none is negative; addsUpTo is the check
        // that must see through them.
        EXPECT_EQ(layout.addsUpTo(2), c.accepted);
        // The JSON is written with a default layout and then given the one under test, because a
        // template holding bad counts could not be constructed in the first place.
        Json stored = CreatorTemplate(templateFields(blocks)).toJson();
        stored["layout"] = layout.toJson();
        if (c.accepted) {
            EXPECT_EQ(CreatorTemplate::fromJson(stored).layout(), layout);
            EXPECT_NO_THROW(CreatorTemplate(templateFields(blocks, layout)));
        } else {
            // The same mismatch is a FormatError when it comes from stored JSON and an
            // ArgumentError when a template is built directly.
            EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorTemplate::fromJson(stored); }),
                      u"Creator template layout block counts do not match blocks"_s);
            EXPECT_THROW(CreatorTemplate(templateFields(blocks, layout)), ArgumentError);
        }
    }
}

// One bad entry makes decode throw for the entire library, so a caller never receives a partial
// list.
TEST(CreatorTemplateCodec, DecodesTheWholeLibraryOrNothing)
{
    const CreatorTemplate first(templateFields());
    CreatorTemplateFields secondFields = templateFields();
    // A new id is the only difference from the first template, and it is enough for both to share
    // a library.
    secondFields.id = newCreatorTemplateId();
    const CreatorTemplate second(secondFields);
    const Json library = CreatorTemplateCodec::encode({first, second});
    // The order of the templates is part of the comparison and must survive.
    EXPECT_EQ(CreatorTemplateCodec::decode(library), (QList<CreatorTemplate>{first, second}));
    // A null Json means there is no library yet and gives an empty list, unlike an array, which is
    // refused below.
    EXPECT_TRUE(CreatorTemplateCodec::decode(Json()).isEmpty());

    // Encoding does not look for repeated ids; decoding does, and names the id in its message.
    Json twice = CreatorTemplateCodec::encode({first, first});
    EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorTemplateCodec::decode(twice); }),
              u"Duplicate Creator template id: 0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    // Only the version is changed, so the refusal cannot come from the templates.
    Json version2 = library;
    version2["version"] = 2;
    EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorTemplateCodec::decode(version2); }),
              u"Unsupported Creator template library"_s);
    EXPECT_EQ(thrownMessage<FormatError>([&] { CreatorTemplateCodec::decode(Json::array()); }),
              u"Creator template library must be an object"_s);

    // The form of a random UUID in lower case without braces: the third group starts with the
    // version digit 4 and the fourth with 8, 9, a or b.
    static const QRegularExpression uuid(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    EXPECT_TRUE(uuid.match(secondFields.id).hasMatch()) << secondFields.id.toStdString();
}

// Blank text alone does not make a column empty; a block must also have its default type, priority
// and state. The creation time is set in every case and does not count as content.
TEST(CreatorColumnRules, AColumnOfBlankDefaultParagraphsHasNoContent)
{
    struct Case {
        const char *label;
        CreatorIdeaDocumentBlock block;
        bool hasContent;
    };
    // Each case after the first two keeps the title blank and changes one property, so that
    // property alone decides.
    const Case cases[] = {
        {"blank", block(u"  "_s), false},
        {"text", block(u" a "_s), true},
        {"priority 2", block(u"  "_s, {.priority = 2}), true},
        {"todo", block(u""_s, {.blockType = CreatorIdeaBlockType::todo}), true},
        {"completed", block(u""_s, {.isCompleted = true}), true},
        {"planned", block(u""_s, {.plannedDate = Instant::local(2024, 5, 1)}), true},
        {"table", block(u""_s, {.table = DocumentTable::blank()}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The block under test comes second, behind a blank one, so the check has to go past the
        // first block.
        EXPECT_EQ(creatorColumnHasContent({block(u""_s), c.block}), c.hasContent);
    }
}
