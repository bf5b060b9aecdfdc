/*
 * Sends texts with unpaired surrogates, and one valid pair for comparison, through the codecs for
 * note content, tables, revision snapshots, creator projections and platform attributions. A
 * helper per codec builds a value around the text, encodes it, decodes that and encodes again,
 * returning the results in one common struct. The test runs each codec with each text and applies
 * the same checks to the struct, so another codec needs only a helper of the same signature and a
 * row in the table.
 */
#include "domain/document/creator_revision_projection.h"
#include "domain/document/document_revision_snapshot.h"
#include "domain/document/document_table.h"
#include "domain/document/text_document_content.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/routine_time_entry.h"

#include "document_test_support.h"

using namespace orvel;
using namespace orvel::document_test;

namespace {

const Instant kRoundTripCreated = Instant::utc(2025, 3, 5, 8, 30, 0, 123);

// What one codec made of a text: its encoding, the encoding of what it decoded from
// that, every text it read back, and whether the decoded value equals the original
// where the value can be compared.
struct SurrogateRoundTrip {
    QString encoded;
    QString reencoded;
    QStringList readBack;
    // Empty where a helper makes no comparison; the test then relies on the second encoding and on
    // the texts read back.
    std::optional<bool> equal;
};

SurrogateRoundTrip noteContent(const QString &text)
{
    const TextDocumentContent content({TextDocumentColumn(q("col"), 1,
                                                          {TextDocumentBlock(q("blk"), 0, text, TextDocumentBlockType::paragraph,
                                                                             false, kRoundTripCreated, {}, std::nullopt)})});
    // The second encoding is made from the decoded value, so a text damaged while reading shows up
    // as a difference from the first.
    const TextDocumentContent decoded = TextDocumentContent::decode(content.encode());
    return {content.encode(), decoded.encode(), {decoded.columns()[0].blocks()[0].text()}, std::nullopt};
}

SurrogateRoundTrip tableRoundTrip(const QString &text)
{
    const DocumentTable tableRoundTrip(q("t"), {q("c")}, {DocumentTableRow(q("r"), {DocumentTableCell(q("x"), text)})});
    const DocumentTable decoded = DocumentTable::decode(tableRoundTrip.encode());
    return {tableRoundTrip.encode(), decoded.encode(), {decoded.rows()[0].cells()[0].text()}, decoded == tableRoundTrip};
}

QStringList snapshotTexts(const DocumentRevisionSnapshot &snapshot)
{
    // A missing body reads as an empty string, which equals none of the test's texts and so is
    // reported as a mismatch.
    return {snapshot.columns()[0].blocks()[0].text(), snapshot.title(), snapshot.legacyMarkdownBody().value_or(QString())};
}

SurrogateRoundTrip revisionSnapshot(const QString &text)
{
    const DocumentRevisionBlock block(q("persisted:s"), q("s"), 0, text, DocumentRevisionBlockType::todo, false, kRoundTripCreated,
                                      3, std::nullopt);
    // The same text goes in as block text, title and body, so one expected value serves the three
    // places snapshotTexts reads.
    const DocumentRevisionSnapshot snapshot({DocumentRevisionColumn({block}, 1)}, text, text);
    const DocumentRevisionSnapshot decoded = DocumentRevisionSnapshot::decode(snapshot.encoded());
    return {snapshot.encoded(), decoded.encoded(), snapshotTexts(decoded), std::nullopt};
}

// The idea's row carries a table as well, so the table nested in the snapshot is read too.
SurrogateRoundTrip creatorProjection(const QString &text)
{
    CreatorIdeaTaskFields fields;
    fields.id = 1;
    fields.syncId = q("s");
    fields.ideaId = 7;
    fields.title = text;
    fields.createdAt = kRoundTripCreated;
    fields.blockType = CreatorIdeaBlockType::paragraph;
    fields.table = DocumentTable(q("t"), {q("c")}, {DocumentTableRow(q("r"), {DocumentTableCell(q("x"), text)})});
    // The text goes in as task title and table cell, and again as two arguments here, so the four
    // strings read back must be equal to it.
    const DocumentRevisionSnapshot projected = creatorCanonicalRevision(std::nullopt, text, {CreatorIdeaTask(fields)}, text);
    const DocumentRevisionSnapshot decoded = DocumentRevisionSnapshot::decode(projected.encoded());
    QStringList readBack = snapshotTexts(decoded);
    const std::optional<DocumentTable> &tableRoundTrip = decoded.columns()[0].blocks()[0].tableData();
    // A lost table yields a marker that equals none of the texts, so the test reports a mismatch
    // instead of dereferencing an empty optional.
    readBack.push_back(tableRoundTrip ? tableRoundTrip->rows()[0].cells()[0].text() : q("(no table)"));
    return {projected.encoded(), decoded.encoded(), readBack, std::nullopt};
}

// The text under test is in the first entry, the one whose name attributionsThroughRow reads back.
// The last numbers, 60 and 10, add up to the 70 seconds given to both time entries.
std::vector<CreatorPlatformAttribution> attributionsNamed(const QString &text)
{
    return {{3, text, 2, 60}, {std::nullopt, q("YT"), 3, 10}};
}

// Serves both time entry types, which must offer the same row methods and store their attributions
// under the same column name.
template <class Entry>
SurrogateRoundTrip attributionsThroughRow(const Entry &entry)
{
    const SqlRow row = entry.toDatabaseMap();
    const Entry decoded = Entry::fromDatabaseMap(row);
    // An empty list must not be indexed, so it gives a marker that fails the text comparison. The
    // name covers only the first attribution; the equality at the end covers the whole list.
    return {row[q("platform_attributions")].toText(), decoded.toDatabaseMap()[q("platform_attributions")].toText(),
            {decoded.platformAttributions().empty() ? q("(none)") : decoded.platformAttributions()[0].name()},
            decoded.platformAttributions() == entry.platformAttributions()};
}

// Through the stored rows, as the time entry stores write and read them; an attribution
// text that does not read used to come back as no attributions at all.
SurrogateRoundTrip creatorPlatformAttributions(const QString &text)
{
    return attributionsThroughRow(
        CreatorTimeEntry({.ideaId = 4, .durationSeconds = 70, .platformAttributions = attributionsNamed(text)}));
}

SurrogateRoundTrip routinePlatformAttributions(const QString &text)
{
    return attributionsThroughRow(RoutineTimeEntry({.routineId = 5,
                                                    .startedAt = kRoundTripCreated.toLocal(),
                                                    .endedAt = kRoundTripCreated.toLocal(),
                                                    .durationSeconds = 70,
                                                    .platformAttributions = attributionsNamed(text)}));
}

} // namespace

TEST(LoneSurrogateRoundTrip, EveryCodecReadsBackWhatItWrote)
{
    struct Codec {
        const char *name;
        SurrogateRoundTrip (*run)(const QString &);
    };
    const Codec codecs[] = {
        {"note content", noteContent},
        {"table", tableRoundTrip},
        {"revision snapshot", revisionSnapshot},
        {"creator projection", creatorProjection},
        {"creator time entry platform attributions", creatorPlatformAttributions},
        {"routine time entry platform attributions", routinePlatformAttributions},
    };
    struct Text {
        const char *name;
        // Held as UTF-16 code units because a lone surrogate has no valid UTF-8 form.
        std::u16string units;
        const char *written; // how the text appears in the encoding
    };
    // Some literals are split before b, which is a hex digit and would otherwise be read as part
    // of the escape. The third expected text includes the closing quote, which shows that the
    // surrogate was written as the last thing in its string.
    const Text texts[] = {
        {"lone high surrogate between letters", u"a\xd83d" u"b", "a\\ud83db"},
        {"lone low surrogate", u"x\xdc00y", "x\\udc00y"},
        {"surrogate at the end", u"ab\xd83d", "ab\\ud83d\""},
        {"valid pair", u"a\xd83d\xde00" u"b", "a\xF0\x9F\x98\x80" "b"},
    };
    for (const Codec &codec : codecs) {
        for (const Text &t : texts) {
            SCOPED_TRACE(std::string(codec.name) + ", " + t.name);
            const QString text = QString::fromStdU16String(t.units);
            const SurrogateRoundTrip trip = codec.run(text);
            // A lone surrogate must appear as a six-character escape with lower-case digits, while
            // a valid pair stays an unescaped character. The round trip alone would not notice a
            // change of this stored form.
            EXPECT_TRUE(trip.encoded.contains(QString::fromUtf8(t.written))) << trip.encoded.toStdString();
            EXPECT_EQ(trip.reencoded, trip.encoded);
            for (const QString &read : trip.readBack)
                EXPECT_EQ(read, text);
            if (trip.equal) {
                EXPECT_TRUE(*trip.equal);
            }
        }
    }
}
