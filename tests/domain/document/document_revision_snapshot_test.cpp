/*
 * Pins the stored form of a document revision snapshot and the rules its blocks, columns and
 * tables must meet. Helpers build blocks and one-column snapshots whose values match fixed JSON
 * literals, so encoding, fingerprinting and decoding are all checked against the same text. Other
 * tests change one detail of those literals or constructor arguments and expect a refusal. The
 * rest compare a snapshot holding draft keys with one holding sync ids, and copy a snapshot with
 * new table ids.
 */
#include "domain/document/document_revision_snapshot.h"

#include "document_test_support.h"

#include <QSet>

using namespace orvel;
using namespace orvel::document_test;

namespace {

// Refused blocks, refused snapshots and refused JSON all carry this text. A match proves that
// something was refused, not which rule did it, so each case below should break as few rules as it
// can.
const QString kInvalidSnapshot = q("Belge kurtarma kopyası geçersiz veya desteklenmiyor.");
// The JSON literals below spell this instant as 2025-01-02T03:04:05.006Z. The 6 milliseconds are
// not zero, so an encoder that dropped the fraction would fail.
const Instant kSnapshotCreated = Instant::utc(2025, 1, 2, 3, 4, 5, 6);

// Derives the key from the sync id, since a block with a sync id must be keyed "persisted:" plus
// that id. Depth 0 and priority 3 are fixed to agree with the literals; a test that needs a
// mismatched key calls the constructor itself.
DocumentRevisionBlock persisted(const char *syncId, const char *text = "", std::optional<DocumentTable> snapshotTable = std::nullopt,
                                DocumentRevisionBlockType type = DocumentRevisionBlockType::paragraph, bool completed = false)
{
    return DocumentRevisionBlock(q("persisted:") + q(syncId), q(syncId), 0, q(text), type, completed, kSnapshotCreated, 3,
                                 std::nullopt, {}, std::move(snapshotTable));
}

// A draft block has no sync id and is identified by its key alone. The planned date is built in
// local time but must be written as the bare day "2025-03-05", whatever zone the test runs in.
DocumentRevisionBlock draft(const char *key, int depth = 0, int priority = 3)
{
    return DocumentRevisionBlock(q(key), std::nullopt, depth, QString(), DocumentRevisionBlockType::todo, true, kSnapshotCreated,
                                 priority, Instant::local(2025, 3, 5));
}

// The column, row and cell ids grow from the table id: "t" gives "tc", "tr" and "tx". Tables built
// from different letters therefore share no id, while two built from the same one collide on all
// four.
DocumentTable snapshotTable(const char *id)
{
    return DocumentTable(q(id), {q(id) + q("c")}, {DocumentTableRow(q(id) + q("r"), {DocumentTableCell(q(id) + q("x"), q("hücre"))})});
}

// Leaves weight and title fixed, so tests that use it differ only in their blocks and in whether a
// legacy body is present.
DocumentRevisionSnapshot single(QList<DocumentRevisionBlock> blocks, std::optional<QString> body = std::nullopt)
{
    return DocumentRevisionSnapshot({DocumentRevisionColumn(std::move(blocks), 1)}, q("Başlık"), std::move(body));
}

// Version 1 has neither a "table_data" key on its blocks nor a "legacy_markdown_body" key. Whole
// strings are compared, so key order, the 1.0 for the weight and the explicit nulls are part of
// the stored form.
const char *kVersion1 =
    "{\"version\":1,\"title\":\"Başlık\",\"columns\":[{\"weight\":1.0,\"blocks\":[{\"key\":\"persisted:s1\",\"sync_id\":\"s1\","
    "\"depth\":0,\"text\":\"Metin\",\"type\":\"paragraph\",\"completed\":false,\"created_at\":\"2025-01-02T03:04:05.006Z\","
    "\"priority\":3,\"planned_date\":null,\"format\":null},{\"key\":\"draft:c:1\",\"sync_id\":null,\"depth\":0,\"text\":\"\","
    "\"type\":\"todo\",\"completed\":true,\"created_at\":\"2025-01-02T03:04:05.006Z\",\"priority\":3,"
    "\"planned_date\":\"2025-03-05\",\"format\":null}]}]}";

// In version 3 the legacy body key is present even when it is null, unlike version 2, where a null
// body is refused. The table sits inside its block with a version number of its own.
const char *kVersion3 =
    "{\"version\":3,\"title\":\"Başlık\",\"columns\":[{\"weight\":1.0,\"blocks\":[{\"key\":\"persisted:s1\",\"sync_id\":\"s1\","
    "\"depth\":0,\"text\":\"\",\"type\":\"paragraph\",\"completed\":false,\"created_at\":\"2025-01-02T03:04:05.006Z\","
    "\"priority\":3,\"planned_date\":null,\"format\":null,\"table_data\":{\"version\":1,\"id\":\"t\",\"header_row\":false,"
    "\"columns\":[\"tc\"],\"rows\":[{\"id\":\"tr\",\"cells\":[{\"id\":\"tx\",\"text\":\"hücre\",\"format\":null}]}]}}]}],"
    "\"legacy_markdown_body\":null}";

} // namespace

// The content decides the version: 1 with neither body nor table, 2 for a legacy body, 3 as soon
// as a block holds a table. An older form stays in use while it can hold everything.
TEST(DocumentRevisionSnapshot, EncodesTheVersionItsContentNeeds)
{
    struct Case { const char *name; DocumentRevisionSnapshot snapshot; const char *json; };
    const Case cases[] = {
        {"one empty column", single({}), "{\"version\":1,\"title\":\"Başlık\",\"columns\":[{\"weight\":1.0,\"blocks\":[]}]}"},
        {"blocks without tables", single({persisted("s1", "Metin"), draft("draft:c:1")}), kVersion1},
        {"legacy body", single({}, q("# Eski")),
         "{\"version\":2,\"title\":\"Başlık\",\"columns\":[{\"weight\":1.0,\"blocks\":[]}],\"legacy_markdown_body\":\"# Eski\"}"},
        {"a table", single({persisted("s1", "", snapshotTable("t"))}), kVersion3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.snapshot.encoded(), q(c.json));
        // The fingerprint is the hex SHA-256 of the encoded UTF-8 text. Any change to key order or
        // number format therefore changes the fingerprints of snapshots whose content stayed the
        // same.
        EXPECT_EQ(c.snapshot.fingerprint(), sha256Of(c.json));
        // Decoding and encoding again must give back the same characters, so reading a snapshot
        // does not move it to another version.
        const DocumentRevisionSnapshot read = DocumentRevisionSnapshot::decode(q(c.json));
        EXPECT_EQ(read.encoded(), q(c.json));
    }
    // These checks pick cases by position: 1 is the pair of blocks without tables and 3 is the
    // table. Inserting a case before them shifts the meaning of the indexes.
    EXPECT_TRUE(cases[3].snapshot.hasTables());
    EXPECT_FALSE(cases[1].snapshot.hasTables());
    EXPECT_EQ(cases[1].snapshot.blockCount(), 2);
    // Copies share their cached text.
    const DocumentRevisionSnapshot copy = cases[1].snapshot;
    // Addresses are compared because equal text would also pass with two separate strings. The
    // loop has already encoded this case, so the copy is taken when the text exists.
    EXPECT_EQ(&copy.encoded(), &cases[1].snapshot.encoded());
}

TEST(DocumentRevisionSnapshot, BlockRulesAndTheirMessages)
{
    const auto refused = [](const std::function<void()> &build) { EXPECT_EQ(thrownMessage<FormatError>(build), kInvalidSnapshot); };
    // Both ids are well formed here; the block is refused because the key names s2 while the sync
    // id is s1.
    refused([] { DocumentRevisionBlock(q("persisted:s2"), q("s1"), 0, {}, DocumentRevisionBlockType::paragraph, false, kSnapshotCreated, 3, {}); });
    refused([] { draft("draft:"); });
    refused([] { draft("other:1"); });
    refused([] { draft("draft:a b"); });
    // Key and sync id agree, which leaves the space inside the id as the reason for the refusal.
    refused([] { DocumentRevisionBlock(q("persisted:s 1"), q("s 1"), 0, {}, DocumentRevisionBlockType::paragraph, false, kSnapshotCreated, 3, {}); });
    EXPECT_NO_THROW(draft("draft:x"));
    // Depth 100000 is the last one accepted, and 100001 and -1 are refused. Priorities 0 and 6
    // fall outside the range at either end.
    EXPECT_NO_THROW(draft("draft:x", 100000));
    refused([] { draft("draft:x", 100001); });
    refused([] { draft("draft:x", -1); });
    refused([] { draft("draft:x", 0, 0); });
    refused([] { draft("draft:x", 0, 6); });
    EXPECT_NO_THROW(persisted("s", "", std::nullopt, DocumentRevisionBlockType::paragraph, true));
    refused([] { persisted("s", "", snapshotTable("t"), DocumentRevisionBlockType::paragraph, true); });
    refused([] { persisted("s", "", snapshotTable("t"), DocumentRevisionBlockType::todo); });
    // The format fit and the table budget keep their own messages.
    EXPECT_EQ(thrownMessage<FormatError>([] {
                  // The run covers offsets 0 to 2, but the text "a" ends at 1.
                  DocumentRevisionBlock(q("draft:x"), {}, 0, q("a"), DocumentRevisionBlockType::todo, false, kSnapshotCreated, 3, {},
                                        DocumentTextFormat(0, {{0, 2, 1}}));
              }),
              q("Metin biçimi aralığı metinle eşleşmiyor."));
    // The table is built outside the checked call, so its own constructor must accept this size.
    // The budget error comes from placing the table in a block.
    const DocumentTable huge(q("t"), {q("c")}, {DocumentTableRow(q("r"), {DocumentTableCell(q("x"), QString(1048576, u'a'))})});
    EXPECT_EQ(thrownMessage<FormatError>([&] { persisted("s", "", huge); }), q("Tablo verisi saklama boyutu sınırını aşıyor."));
}

TEST(DocumentRevisionSnapshot, SnapshotRulesKeepKeysSyncIdsAndTableIdsApart)
{
    const auto refused = [](const std::function<void()> &build) { EXPECT_EQ(thrownMessage<FormatError>(build), kInvalidSnapshot); };
    refused([] { DocumentRevisionSnapshot({}, q("x")); });
    refused([] { DocumentRevisionSnapshot({DocumentRevisionColumn({}, 0)}, q("x")); });
    refused([] {
        // The same block in two columns is refused, so uniqueness holds across the whole snapshot
        // and not merely inside one column.
        DocumentRevisionSnapshot({DocumentRevisionColumn({persisted("s")}, 1), DocumentRevisionColumn({persisted("s")}, 1)}, q("x"));
    });
    refused([] { single({draft("draft:a"), draft("draft:a")}); });
    // The blocks have different keys and sync ids; only their table ids collide.
    refused([] { single({persisted("s1", "", snapshotTable("t")), persisted("s2", "", snapshotTable("t"))}); });
    // A block key may equal a table id: the three id sets are separate.
    EXPECT_NO_THROW(single({persisted("s1", "", snapshotTable("draft:k")), draft("draft:k")}));
}

// Each case alters a valid text in one place. A decoder that repaired such input would give back
// text other than what was stored, and the fingerprint would no longer fit.
TEST(DocumentRevisionSnapshot, DecoderIsStrictAboutVersionsAndValues)
{
    // Replaces the first match only, so "depth" and "priority" edits land in the first block. If
    // the pattern is gone, the expectation fails and the replace call then throws, so an edit that
    // no longer applies cannot pass unnoticed.
    const auto replaced = [](const char *source, const std::string &from, const std::string &to) {
        std::string text = source;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string v2 = "{\"version\":2,\"title\":\"x\",\"columns\":[{\"weight\":1.0,\"blocks\":[]}],\"legacy_markdown_body\":null}";
    // Number kind counts as well as value: version 3.0 and priority 3.0 are refused. The depth of
    // 99999999999999 does not fit a 32-bit int and must still end in the ordinary refusal. Heading
    // 5 and header_row 0 break rules of the nested format and table; decoding reports them with
    // the snapshot's message, whereas the block constructor lets the nested message through.
    const std::string cases[] = {
        "{",
        "[]",
        v2,                                                                  // version 2 with a null body
        replaced(kVersion1, "\"columns\"", "\"legacy_markdown_body\":\"b\",\"columns\""), // version 1 with the key
        replaced(kVersion3, ",\"table_data\":{\"version\":1,\"id\":\"t\",\"header_row\":false,\"columns\":[\"tc\"],\"rows\":"
                            "[{\"id\":\"tr\",\"cells\":[{\"id\":\"tx\",\"text\":\"hücre\",\"format\":null}]}]}", ""), // v3 without a table
        replaced(kVersion3, "\"version\":3", "\"version\":2"),
        replaced(kVersion3, "\"version\":3", "\"version\":3.0"),
        replaced(kVersion1, "\"version\":1", "\"version\":4"),
        replaced(kVersion1, "\"weight\":1.0", "\"weight\":-1"),
        replaced(kVersion1, "\"weight\":1.0,", ""),
        replaced(kVersion1, "\"depth\":0", "\"depth\":100001"),
        replaced(kVersion1, "\"depth\":0", "\"depth\":99999999999999"),
        replaced(kVersion1, "\"priority\":3", "\"priority\":0"),
        replaced(kVersion1, "\"priority\":3", "\"priority\":6"),
        replaced(kVersion1, "\"priority\":3", "\"priority\":3.0"),
        replaced(kVersion1, "\"2025-03-05\"", "\"2025-3-5\""),
        replaced(kVersion1, "\"2025-03-05\"", "\"2025-03-05T00:00:00\""),
        replaced(kVersion1, "\"2025-03-05\"", "\"20250305\""),
        replaced(kVersion1, "\"2025-03-05\"", "5"),
        replaced(kVersion1, "03:04:05.006Z", "03:04:05.006+00:00"),
        replaced(kVersion1, "\"persisted:s1\"", "\"persisted:s2\""),
        replaced(kVersion1, "\"draft:c:1\"", "\"draft:\""),
        replaced(kVersion1, "\"sync_id\":null", "\"sync_id\":\"s1\""),   // a sync id under a draft key
        replaced(kVersion1, "\"format\":null}", "\"format\":null,\"table_data\":null}"),
        replaced(kVersion1, "\"type\":\"todo\"", "\"type\":\"TODO\""),
        replaced(kVersion1, "\"format\":null}]}]}", "\"format\":{\"version\":1,\"heading\":5,\"runs\":[]}}]}]}"),
        replaced(kVersion3, "\"header_row\":false", "\"header_row\":0"),
    };
    for (const auto &text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentRevisionSnapshot::decode(QString::fromStdString(text)); }), kInvalidSnapshot);
    }
    // An edited text that stays valid is accepted, which shows that the edits as such do not cause
    // the refusals above.
    const DocumentRevisionSnapshot draftKey = DocumentRevisionSnapshot::decode(
        QString::fromStdString(replaced(kVersion1, "\"draft:c:1\"", "\"draft:x\"")));
    EXPECT_EQ(draftKey.columns()[0].blocks()[1].key(), q("draft:x"));
    EXPECT_EQ(draftKey.columns()[0].blocks()[1].plannedDate()->date(), QDate(2025, 3, 5));
}

TEST(DocumentRevisionSnapshot, MatchesPersistedResultIgnoresKeysAndZones)
{
    // Differs from the saved block below in key, sync id, zone of the creation time and hour of
    // the planned date. The creation times are one instant, and the planned dates, 15:00 local and
    // 00:00 UTC, name the same day, so the two must match.
    const DocumentRevisionBlock mine(q("draft:c:1"), std::nullopt, 1, q("a"), DocumentRevisionBlockType::todo, true,
                                     kSnapshotCreated.toLocal(), 2, Instant::local(2025, 3, 5, 15));
    const DocumentRevisionBlock saved(q("persisted:s9"), q("s9"), 1, q("a"), DocumentRevisionBlockType::todo, true,
                                      kSnapshotCreated, 2, Instant::utc(2025, 3, 5));
    const auto snapshot = [](DocumentRevisionBlock block, double weight = 1, const char *title = "t") {
        return DocumentRevisionSnapshot({DocumentRevisionColumn({std::move(block)}, weight)}, q(title));
    };
    EXPECT_TRUE(snapshot(mine).matchesPersistedResult(snapshot(saved)));
    // The comparison has a direction: the argument plays the stored side and must have sync ids,
    // so swapping the two snapshots turns a match into a mismatch.
    EXPECT_FALSE(snapshot(saved).matchesPersistedResult(snapshot(mine))); // persisted needs a sync id
    EXPECT_FALSE(snapshot(mine).matchesPersistedResult(snapshot(saved, 2)));
    EXPECT_FALSE(snapshot(mine).matchesPersistedResult(snapshot(saved, 1, "u")));
    // Only the planned day moves, from 5 to 6 March, so ignoring the hour must not mean ignoring
    // the date.
    const DocumentRevisionBlock otherDate(q("persisted:s9"), q("s9"), 1, q("a"), DocumentRevisionBlockType::todo, true,
                                          kSnapshotCreated, 2, Instant::utc(2025, 3, 6));
    EXPECT_FALSE(snapshot(mine).matchesPersistedResult(snapshot(otherDate)));
    const DocumentRevisionBlock otherText(q("persisted:s9"), q("s9"), 1, q("b"), DocumentRevisionBlockType::todo, true,
                                          kSnapshotCreated, 2, Instant::utc(2025, 3, 5));
    EXPECT_FALSE(snapshot(mine).matchesPersistedResult(snapshot(otherText)));
    // A legacy body is compared only when this snapshot has one.
    const DocumentRevisionSnapshot withBody({DocumentRevisionColumn({}, 1)}, q("t"), q("gövde"));
    const DocumentRevisionSnapshot withoutBody({DocumentRevisionColumn({}, 1)}, q("t"));
    EXPECT_TRUE(withoutBody.matchesPersistedResult(withBody));
    EXPECT_FALSE(withBody.matchesPersistedResult(withoutBody));
}

TEST(DocumentRevisionSnapshot, FreshTableIdentitiesShareNoIdWithTheSource)
{
    const DocumentRevisionSnapshot plain = single({persisted("s1", "Metin"), draft("draft:c:1")});
    // With no table there is nothing to rename, and the copy encodes to the same text.
    EXPECT_EQ(plain.withFreshTableIdentities().encoded(), plain.encoded());

    // Two tables in separate columns show that the renaming reaches past the first column. The
    // weight 2.5 and the body are there to be carried over.
    const DocumentRevisionSnapshot source({DocumentRevisionColumn({persisted("s1", "", snapshotTable("t"))}, 1),
                                           DocumentRevisionColumn({persisted("s2", "", snapshotTable("u"))}, 2.5)},
                                          q("x"), q("body"));
    const DocumentRevisionSnapshot copy = source.withFreshTableIdentities();
    QSet<QString> before;
    QSet<QString> after;
    for (int c = 0; c < 2; ++c) {
        const QStringList a = source.columns()[c].blocks()[0].tableData()->identities();
        const QStringList b = copy.columns()[c].blocks()[0].tableData()->identities();
        before.unite(QSet<QString>(a.begin(), a.end()));
        after.unite(QSet<QString>(b.begin(), b.end()));
        EXPECT_EQ(copy.columns()[c].blocks()[0].tableData()->rows()[0].cells()[0].text(), q("hücre"));
        // Block keys stay as they were; only ids inside tables are renewed.
        EXPECT_EQ(copy.columns()[c].blocks()[0].key(), source.columns()[c].blocks()[0].key());
    }
    // Two tables of four ids each give 8. A smaller set would mean that the new ids repeat within
    // a table or between the two.
    EXPECT_EQ(after.size(), 8);
    EXPECT_FALSE(after.intersects(before));
    EXPECT_EQ(copy.columns()[1].weight(), 2.5);
    EXPECT_EQ(copy.legacyMarkdownBody(), q("body"));
    // Table ids are part of the encoded text, so the fingerprint changes although the visible
    // content is the same.
    EXPECT_NE(copy.fingerprint(), source.fingerprint());
}
