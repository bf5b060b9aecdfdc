/*
 * Covers a document table as a value: its JSON text, the ids of its parts, its storage limit and
 * the edits that yield a new table. A small sample table and its exact JSON serve as the common
 * base, and tests alter one or the other. Readers and constructors are checked to refuse broken
 * shapes with one message, while edits that cannot be carried out have another. The source table
 * is never changed by an edit, which is why tests can go on comparing against it.
 */
#include "domain/document/document_table.h"

#include "document_test_support.h"

#include <QSet>

using namespace orvel;
using namespace orvel::document_test;

namespace {

// With only an id given, the cell is empty and unformatted, the same shape that inserted and blank
// cells are expected to have.
DocumentTableCell cell(const char *id, const char *text = "", DocumentTextFormat format = {})
{
    return DocumentTableCell(q(id), q(text), std::move(format));
}

// One header row and one body row; the second cell of the header is bold.
DocumentTable sampleTable()
{
    // The run ends at 3 because offsets count UTF-16 code units: "Tür" has three of them, though
    // it takes four bytes in UTF-8.
    return DocumentTable(q("t"), {q("c1"), q("c2")},
                         {DocumentTableRow(q("r1"), {cell("a", "Ad"), cell("b", "Tür", DocumentTextFormat(0, {{0, 3, 1}}))}),
                          DocumentTableRow(q("r2"), {cell("c", "x"), cell("d")})},
                         true);
}

// A cell without formatting is written with a null format, not with an empty format object. The
// ids appear in the order in which identities() lists them.
const char *kSampleJson =
    "{\"version\":1,\"id\":\"t\",\"header_row\":true,\"columns\":[\"c1\",\"c2\"],\"rows\":["
    "{\"id\":\"r1\",\"cells\":[{\"id\":\"a\",\"text\":\"Ad\",\"format\":null},"
    "{\"id\":\"b\",\"text\":\"Tür\",\"format\":{\"version\":1,\"heading\":0,\"runs\":[{\"start\":0,\"end\":3,\"marks\":1}]}}]},"
    "{\"id\":\"r2\",\"cells\":[{\"id\":\"c\",\"text\":\"x\",\"format\":null},{\"id\":\"d\",\"text\":\"\",\"format\":null}]}]}";

// A one-cell table whose JSON text has exactly `units` code units, its cell text
// made of `letter`s.
DocumentTable letterTable(qsizetype units, char16_t letter)
{
    // Measures the JSON around an empty cell, then fills the rest with letters. This works only
    // for letters that JSON writes as themselves, one code unit each; a quote or a control
    // character would be escaped and overshoot. The requested size must be at least the frame.
    const qsizetype frame = DocumentTable(q("t"), {q("c")}, {DocumentTableRow(q("r"), {cell("x")})}).encode().size();
    return DocumentTable(q("t"), {q("c")},
                         {DocumentTableRow(q("r"), {DocumentTableCell(q("x"), QString(units - frame, letter))})});
}

} // namespace

// The nine ids are one for the table, two for columns, two for rows and four for cells, and none
// may repeat across those kinds.
TEST(DocumentTable, BlankTableHasNineDistinctIdsAndEmptyCells)
{
    const DocumentTable table = DocumentTable::blank();
    EXPECT_EQ(table.columns().size(), 2);
    // Asserted rather than expected, as the checks that follow have no meaning for another shape.
    ASSERT_EQ(table.rows().size(), 2);
    EXPECT_FALSE(table.headerRow());
    const QStringList ids = table.identities();
    EXPECT_EQ(ids.size(), 9);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 9);
    const Json json = table.toJson();
    EXPECT_FALSE(json["header_row"].get<bool>());
    for (const Json &row : json["rows"]) {
        ASSERT_EQ(row["cells"].size(), 2u);
        for (const Json &each : row["cells"]) {
            EXPECT_EQ(each["text"], "");
            EXPECT_TRUE(each["format"].is_null());
        }
    }
    EXPECT_EQ(ids[0].size(), 36);
    // A second blank table gets another id, so blank tables can stand side by side in one
    // document.
    EXPECT_NE(DocumentTable::blank().id(), table.id());
}

TEST(DocumentTable, EncodesItsExactTextAndDigestsIt)
{
    const DocumentTable table = sampleTable();
    EXPECT_EQ(table.encode(), q(kSampleJson));
    // The database value holds the same characters as encode(), so the fingerprint also describes
    // what is stored.
    EXPECT_EQ(table.toDatabaseValue().toText(), q(kSampleJson));
    EXPECT_EQ(table.fingerprint(), sha256Of(kSampleJson));
    EXPECT_EQ(DocumentTable::decode(q(kSampleJson)), table);
    EXPECT_EQ(DocumentTable::fromDatabaseValue(SqlValue(q(kSampleJson))), table);
    // A null column means that there is no table, which is why the reader returns an optional
    // instead of failing.
    EXPECT_FALSE(DocumentTable::fromDatabaseValue(SqlValue()).has_value());
    // The order is the table, its columns, then each row followed by its own cells. Renaming hands
    // out new ids in this same order.
    EXPECT_EQ(table.identities(), (QStringList{q("t"), q("c1"), q("c2"), q("r1"), q("a"), q("b"), q("r2"), q("c"), q("d")}));
}

// The fingerprint depends on content alone, so it can tell whether a table differs from an earlier
// one without comparing the two.
TEST(DocumentTable, FingerprintFollowsEveryChange)
{
    const DocumentTable table = sampleTable();
    EXPECT_EQ(sampleTable().fingerprint(), table.fingerprint());
    // One change each to text, format, header flag, table id and row order. The last table has the
    // same rows with the same ids, merely swapped. Fields left out of an update keep their value.
    const QList<DocumentTable> changed = {
        table.updateCell(q("c"), {.text = q("y")}),
        table.updateCell(q("c"), {.format = DocumentTextFormat(0, {{0, 1, 2}})}),
        table.withHeaderRow(false),
        DocumentTable(q("t2"), table.columns(), table.rows(), true),
        DocumentTable(q("t"), table.columns(), {table.rows()[1], table.rows()[0]}, true),
    };
    QSet<QString> prints{table.fingerprint()};
    for (const DocumentTable &each : changed)
        prints.insert(each.fingerprint());
    // The original and five variants must give 6 prints. Counting the set also shows that the
    // variants differ from one another, not just from the original.
    EXPECT_EQ(prints.size(), changed.size() + 1);
}

// The limit holds for code units and for UTF-8 bytes alike. Writing and reading both enforce it,
// with different messages: the writer names the size limit, the readers give their general
// refusal.
TEST(DocumentTable, StorageBudgetCountsCodeUnitsAndBytes)
{
    const QString refused = q("Tablo verisi geçersiz veya desteklenmiyor.");
    const QString overBudget = q("Tablo verisi saklama boyutu sınırını aşıyor.");

    // The letter a takes one byte, so this table meets both limits exactly and must still be
    // stored and read back.
    const DocumentTable atLimit = letterTable(DocumentTable::kStorageBudget, u'a');
    const QString text = atLimit.encode();
    ASSERT_EQ(text.size(), DocumentTable::kStorageBudget);
    EXPECT_EQ(atLimit.toDatabaseValue().toText(), text);
    EXPECT_EQ(DocumentTable::decode(text), atLimit);

    const DocumentTable oneOver = letterTable(DocumentTable::kStorageBudget + 1, u'a');
    // Fewer code units than the limit, but two UTF-8 bytes each.
    const DocumentTable wide = letterTable(600000, u'ş');
    for (const DocumentTable &table : {oneOver, wide}) {
        EXPECT_EQ(thrownMessage<FormatError>([&] { table.toDatabaseValue(); }), overBudget);
        // The expected message is the reader's, so encode() itself must not throw for an oversized
        // table. Only the database value and the readers apply the limit.
        EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentTable::decode(table.encode()); }), refused);
        // Reading from parsed JSON applies the limit too, although no text is handed over.
        EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentTable::fromJson(table.toJson()); }), refused);
    }
}

TEST(DocumentTable, ReadersRefuseMalformedTablesWithOneMessage)
{
    const std::string good = kSampleJson;
    // Changes the first match only: "format":null} hits the first cell, for instance. A pattern
    // that is not found fails the test instead of leaving valid text behind.
    const auto replaced = [&](const std::string &from, const std::string &to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Ids are compared across kinds, so a cell may not reuse the table's or a column's id. Keys
    // beyond the known ones are refused at cell, row and table level, and so is text after the
    // closing brace. The format with end 4 exceeds "Tür" by one; its error comes out as the
    // table's message, not the format's.
    const std::string cases[] = {
        "[]",
        "{",
        replaced("\"version\":1", "\"version\":2"),
        replaced("\"version\":1", "\"version\":1.0"),
        replaced("\"header_row\":true", "\"header_row\":1"),
        replaced(",{\"id\":\"d\",\"text\":\"\",\"format\":null}", ""),         // a row one cell short
        replaced("{\"id\":\"d\"", "{\"id\":\"t\""),                            // a cell id equal to the table id
        replaced("{\"id\":\"d\"", "{\"id\":\"c1\""),                           // a cell id equal to a column id
        replaced("\"id\":\"t\"", "\"id\":\"" + std::string(257, 'x') + "\""), // an id of 257 code units
        replaced("\"id\":\"t\"", "\"id\":\"t 1\""),
        replaced("\"id\":\"t\"", "\"id\":\"\""),
        replaced("[\"c1\",\"c2\"]", "[]"),
        replaced("[\"c1\",\"c2\"]", "[\"c1\",2]"),
        replaced("\"cells\":[{\"id\":\"a\"", "\"x\":0,\"cells\":[{\"id\":\"a\""),
        replaced("\"format\":null}]}]}", "\"format\":null,\"y\":1}]}]}"),
        replaced("\"end\":3", "\"end\":4"),                                   // a cell format beyond its text
        replaced("\"format\":null}", "\"format\":{\"version\":1}}"),
        replaced("\"text\":\"x\"", "\"text\":null"),
        replaced(",\"rows\":[", ",\"rows\":[],\"more\":["),
        good + "x",
    };
    for (const auto &text : cases) {
        SCOPED_TRACE(text.substr(0, 200));
        EXPECT_EQ(thrownMessage<FormatError>([&] { DocumentTable::decode(QString::fromStdString(text)); }),
                  q("Tablo verisi geçersiz veya desteklenmiyor."));
    }
    // A number in the column is refused, not converted to text or treated like null.
    EXPECT_EQ(thrownMessage<FormatError>([] { DocumentTable::fromDatabaseValue(SqlValue(qint64(3))); }),
              q("Tablo verisi geçersiz veya desteklenmiyor."));

    // A cell format may carry its style.
    const std::string styled = replaced(
        "\"text\":\"Ad\",\"format\":null", "\"text\":\"Ad\",\"format\":{\"version\":2,\"heading\":0,\"runs\":[],\"style\":{\"version\":1,\"block\":"
                                "{\"quote\":false,\"list\":\"none\",\"align\":\"center\",\"line_height\":null,"
                                "\"space_before\":0,\"space_after\":0},\"runs\":[]}}");
    const DocumentTable table = DocumentTable::decode(QString::fromStdString(styled));
    EXPECT_EQ(table.rows()[0].cells()[0].format().style().block().alignment(), DocumentAlignment::center);
}

TEST(DocumentTable, ConstructorsRefuseBrokenShapes)
{
    const auto refused = [](const std::function<void()> &build) {
        EXPECT_EQ(thrownMessage<FormatError>(build), q("Tablo verisi geçersiz veya desteklenmiyor."));
    };
    refused([] { cell("a b"); });
    refused([] { cell("a", "ab", DocumentTextFormat(0, {{0, 3, 1}})); });
    refused([] { DocumentTableRow(q("r"), {}); });
    // A row can already see that its own id equals that of its cell, so this fails before a table
    // exists.
    refused([] { DocumentTableRow(q("a"), {cell("a")}); });
    refused([] { DocumentTable(q("t"), {q("c")}, {}); });
    // The row has two cells to fit the two columns, which leaves the repeated column id as the
    // fault.
    refused([] { DocumentTable(q("t"), {q("c"), q("c")}, {DocumentTableRow(q("r"), {cell("a"), cell("b")})}); });
    refused([] { DocumentTable(q("t"), {q("c\x01")}, {DocumentTableRow(q("r"), {cell("a")})}); });
    // Each row is valid by itself. The cell id "a" repeats only when the table joins them, so
    // uniqueness has to be checked again there.
    refused([] { DocumentTable(q("t"), {q("c")}, {DocumentTableRow(q("r"), {cell("a")}), DocumentTableRow(q("s"), {cell("a")})}); });
}

TEST(DocumentTable, StructuralEditsKeepTheTableValid)
{
    const DocumentTable table = sampleTable();
    // Index 2 equals the number of rows, so the new row goes to the end. It gets one empty cell
    // per column, which keeps every row as wide as the table.
    const DocumentTable appended = table.insertRow(2);
    ASSERT_EQ(appended.rows().size(), 3);
    EXPECT_EQ(appended.rows()[0], table.rows()[0]);
    EXPECT_EQ(appended.rows()[2].cells().size(), 2);
    EXPECT_TRUE(appended.rows()[2].cells()[0].text().isEmpty());

    // The new column lands between the two old ones: c2 moves to index 2, and in each row the old
    // second cell moves with it.
    const DocumentTable widened = table.insertColumn(1);
    EXPECT_EQ(widened.columns()[0], q("c1"));
    EXPECT_EQ(widened.columns()[2], q("c2"));
    EXPECT_EQ(widened.rows()[0].cells()[2], table.rows()[0].cells()[1]);
    EXPECT_TRUE(widened.rows()[1].cells()[1].text().isEmpty());

    EXPECT_EQ(table.removeRow(q("r1")).rows(), QList<DocumentTableRow>{table.rows()[1]});
    // Removing a column must take its cell out of every row. What is left of the header is its
    // former second cell, unchanged with its format.
    const DocumentTable narrowed = table.removeColumn(q("c1"));
    EXPECT_EQ(narrowed.columns(), QStringList{q("c2")});
    EXPECT_EQ(narrowed.rows()[0].cells(), QList<DocumentTableCell>{table.rows()[0].cells()[1]});

    // Used for positions out of range, ids that are not found and removals that would leave no row
    // or no column.
    const QString message = q("Tablo işlemi geçersiz; en az bir satır ve sütun korunmalıdır.");
    EXPECT_EQ(thrownMessage<FormatError>([&] { table.insertRow(-1); }), message);
    // With two rows, insertion is allowed at 0, 1 and 2; 3 would leave a gap.
    EXPECT_EQ(thrownMessage<FormatError>([&] { table.insertRow(3); }), message);
    EXPECT_EQ(thrownMessage<FormatError>([&] { table.insertColumn(3); }), message);
    EXPECT_EQ(thrownMessage<FormatError>([&] { table.removeRow(q("r9")); }), message);
    // The first removal succeeds and leaves one row; the second is refused because a table must
    // retain at least one.
    EXPECT_EQ(thrownMessage<FormatError>([&] { table.removeRow(q("r1")).removeRow(q("r2")); }), message);
    EXPECT_EQ(thrownMessage<FormatError>([&] { narrowed.removeColumn(q("c2")); }), message);
    // The id exists in the table but belongs to a cell. Lookups stay within their own kind, as
    // with the row id given to updateCell below.
    EXPECT_EQ(thrownMessage<FormatError>([&] { table.removeColumn(q("a")); }), message);
    EXPECT_EQ(thrownMessage<FormatError>([&] { table.updateCell(q("r1"), {.text = q("x")}); }), message);
}

TEST(DocumentTable, UpdateCellCarriesMarksAndKeepsUnchangedTables)
{
    const DocumentTable table = sampleTable();
    // Only text is given, so the old format is carried over to it. The new letter at offset 3
    // continues the bold run, which grows from 0..3 to 0..4.
    const DocumentTable edited = table.updateCell(q("b"), {.text = q("Türü")});
    EXPECT_EQ(edited.rows()[0].cells()[1].format().runs(), (QList<DocumentTextRun>{{0, 4, 1}}));
    // Giving the text a cell already has, or no field at all, yields an equal table, so no new
    // fingerprint arises from an edit without effect.
    EXPECT_EQ(table.updateCell(q("b"), {.text = q("Tür")}), table);
    EXPECT_EQ(table.updateCell(q("b"), {}), table);
    EXPECT_EQ(table.withHeaderRow(true), table);
    // The text "Ad" has two code units and the run ends at 3. The update is refused as table data,
    // not with the message for an impossible edit.
    EXPECT_EQ(thrownMessage<FormatError>([&] { table.updateCell(q("a"), {.format = DocumentTextFormat(0, {{0, 3, 1}})}); }),
              q("Tablo verisi geçersiz veya desteklenmiyor."));
}

TEST(DocumentTable, ReidentifyGivesAllNewIdsAndKeepsContent)
{
    const DocumentTable table = sampleTable();
    int counter = 0;
    // The source is called once per id, in the order of identities(): n1 for the table, n2 and n3
    // for the columns, n4 for the first row, n5 and n6 for its cells, and so on to n9.
    const DocumentTable copy = table.reidentify([&] { return q("n") + QString::number(++counter); });
    EXPECT_EQ(counter, 9);
    EXPECT_EQ(copy.identities(),
              (QStringList{q("n1"), q("n2"), q("n3"), q("n4"), q("n5"), q("n6"), q("n7"), q("n8"), q("n9")}));
    EXPECT_TRUE(copy.headerRow());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(copy.rows()[r].cells()[c].text(), table.rows()[r].cells()[c].text());
            EXPECT_EQ(copy.rows()[r].cells()[c].format(), table.rows()[r].cells()[c].format());
        }

    // Ids from the source are checked, not taken on trust. A copy that shared an id with its
    // original could not be placed in the same snapshot.
    const auto refusedWith = [&](std::function<QString()> source) {
        EXPECT_EQ(thrownMessage<FormatError>([&] { table.reidentify(source); }),
                  q("Tablo verisi geçersiz veya desteklenmiyor."));
    };
    refusedWith([] { return q("c2"); });                   // one of the table's own ids
    refusedWith([] { return q("same"); });                 // repeats among the new ids
    // The counter makes these ids unique, beginning with "bad id10", so the space is what gets
    // them refused.
    refusedWith([&] { return q("bad id") + QString::number(++counter); });
}
