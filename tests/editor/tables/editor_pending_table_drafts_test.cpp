/*
 * Checks the record of a pending table edit and the store that keeps such records for a document
 * controller. A draft ties a cell's text and candidate table to the source table, row and row
 * snapshot they were made from, and its constructor throws when these disagree. The store replaces
 * a row's draft while the same edit goes on, refuses one of other origin, and tells listeners of
 * changes. TableDocument builds matching records and refusalOf() turns a refusal into text that
 * can be compared. Sharing the source pointer matters: the store takes an equal copy for another
 * source.
 */
#include "editor/controller/editor_test_support.h"

#include "core/errors/errors.h"
#include "editor/tables/editor_pending_table_draft_store.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// A document of a paragraph and a row holding table "t" (one cell "t-x" reading "hücre").
struct TableDocument {
    // Declaration order is initialisation order: row is read from the controller, and source is
    // copied from row.
    std::unique_ptr<EditorDocumentController> controller;
    EditorRow row;
    std::shared_ptr<const DocumentTable> source;

    TableDocument() : TableDocument(makeController()) {}

    DocumentTable edited(const QString &text) const
    {
        return source->updateCell(u"t-x"_s, {.text = text});
    }
    // Builds a draft that the constructor accepts: the value is the candidate's own text, with the
    // caret at its end. Without base the shared source is used, so two such drafts count as one
    // edit; a separate base makes an edit of other origin, even if its content is equal.
    EditorPendingTableDraftHandle draft(const QString &text, std::shared_ptr<const DocumentTable> base = {}) const
    {
        return std::make_shared<const EditorPendingTableDraft>(u"t-x"_s, base ? base : source, row, controller->rows(),
                                                               edited(text), valueOf(text, static_cast<int>(text.size())));
    }

private:
    static std::unique_ptr<EditorDocumentController> makeController()
    {
        QList<CreatorIdeaDocumentBlock> blocks = paragraphs({u"başlık"_s, u"tablo"_s});
        blocks[1].table = table(u"t"_s);
        return controllerOf(blocks);
    }
    explicit TableDocument(std::unique_ptr<EditorDocumentController> made)
        : controller(std::move(made)), row(controller->rows()[1]),
          source(std::make_shared<const DocumentTable>(*row.table()))
    {
    }
};

// Gives the message of a refusal, or "accepted", so both outcomes can be compared in one way. It
// catches ArgumentError; an unrelated exception leaves this function and fails the test.
QString refusalOf(const std::function<void()> &build)
{
    try {
        build();
    } catch (const ArgumentError &error) {
        return error.message();
    }
    return u"accepted"_s;
}

} // namespace

TEST(EditorPendingTableDraft, RefusesAnInconsistentRecord)
{
    const TableDocument doc;
    const EditorRow paragraphRow = doc.controller->rows()[0];
    const EditorRowList rows = doc.controller->rows();
    const DocumentTable candidate = doc.edited(u"yeni"_s);
    // The text stays yeni, four characters long, so position 4 is the last valid one and 5 is past
    // the end.
    const auto valueWith = [](int base, int extent, EditorTextRange composing) {
        return EditorEditingValue{u"yeni"_s, EditorTextSelection::range(base, extent), composing};
    };
    const EditorEditingValue value = valueWith(4, 4, {});
    const auto other = std::make_shared<const DocumentTable>(table(u"u"_s));
    // Keeps the row's key but not its title, which separates a wrong version of the row from a
    // missing row.
    const EditorRow changedRow = doc.row.copyWith({.title = u"değişti"_s});

    struct Case {
        const char *name;
        std::function<void()> build;
        QString message;
    };
    const auto make = [&](QString cellId, std::shared_ptr<const DocumentTable> source, EditorRow row,
                          EditorRowList sourceRows, DocumentTable cand, EditorEditingValue val) {
        // Copies the arguments, because the lambda runs in the loop below, after make() has
        // returned.
        return [=] { EditorPendingTableDraft(cellId, source, row, sourceRows, cand, val); };
    };
    // The cases also pin the order of checks. Table u has no cell t-x either, yet it is reported
    // as mismatched provenance, so that check comes before the one for a missing cell. Adding
    // doc.row to rows gives paragraph, row, row: the repeated key is refused although both copies
    // are equal. Of the composing ranges, {4, 4} passes at the text end, {2, 5} runs past 4 and
    // {-1, 2} has just one valid end.
    const Case cases[] = {
        {"a valid draft with the caret at the text end", make(u"t-x"_s, doc.source, doc.row, rows, candidate, value),
         u"accepted"_s},
        {"a row without a table", make(u"t-x"_s, doc.source, paragraphRow, rows, candidate, value),
         u"Pending table draft has mismatched provenance."_s},
        {"a source table the row does not hold", make(u"t-x"_s, other, doc.row, rows, candidate, value),
         u"Pending table draft has mismatched provenance."_s},
        {"a candidate of another table", make(u"t-x"_s, doc.source, doc.row, rows, *other, value),
         u"Pending table draft has mismatched provenance."_s},
        {"an empty cell id", make(u""_s, doc.source, doc.row, rows, candidate, value),
         u"Pending table draft has mismatched provenance."_s},
        {"a cell the table does not have", make(u"t-y"_s, doc.source, doc.row, rows, candidate, value),
         u"Pending table draft references a missing cell."_s},
        {"a value that is not the candidate's text",
         make(u"t-x"_s, doc.source, doc.row, rows, candidate, valueOf(u"yen"_s, 3)),
         u"Pending table candidate does not match its value."_s},
        {"a selection past the text end", make(u"t-x"_s, doc.source, doc.row, rows, candidate, valueWith(2, 5, {})),
         u"Pending table draft has an invalid selection."_s},
        {"an invalid selection", make(u"t-x"_s, doc.source, doc.row, rows, candidate, valueWith(-1, 2, {})),
         u"Pending table draft has an invalid selection."_s},
        {"a composing range past the text end",
         make(u"t-x"_s, doc.source, doc.row, rows, candidate, valueWith(4, 4, {2, 5})),
         u"Pending table draft has an invalid composing range."_s},
        {"a half-open composing range",
         make(u"t-x"_s, doc.source, doc.row, rows, candidate, valueWith(4, 4, {-1, 2})),
         u"Pending table draft has an invalid composing range."_s},
        {"a collapsed composing range inside the text",
         make(u"t-x"_s, doc.source, doc.row, rows, candidate, valueWith(4, 4, {4, 4})), u"accepted"_s},
        {"the source row twice, even equal",
         make(u"t-x"_s, doc.source, doc.row, rows + EditorRowList{doc.row}, candidate, value),
         u"Pending table source rows have duplicate keys."_s},
        {"a snapshot holding another version of the row",
         make(u"t-x"_s, doc.source, doc.row, EditorRowList{paragraphRow, changedRow}, candidate, value),
         u"Pending table source row is not its snapshot."_s},
        {"a snapshot without the row", make(u"t-x"_s, doc.source, doc.row, EditorRowList{paragraphRow}, candidate, value),
         u"Pending table source row is outside its snapshot."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.build), c.message);
    }
}

TEST(EditorPendingTableDraft, IsAcceptedOnlyWithoutAChangeOfItsOwn)
{
    const TableDocument doc;
    // The candidate is the source itself, so this record carries no change of its own.
    const auto unchanged = std::make_shared<const EditorPendingTableDraft>(
        u"t-x"_s, doc.source, doc.row, doc.controller->rows(), *doc.source, valueOf(u"hücre"_s, 5));
    EXPECT_TRUE(unchanged->isAcceptedFor(doc.row));
    // No row, a row without a table and a row whose table has moved on do not hold the source, so
    // even an unchanged draft is not accepted there.
    EXPECT_FALSE(unchanged->isAcceptedFor(std::nullopt));
    EXPECT_FALSE(unchanged->isAcceptedFor(doc.controller->rows()[0]));
    EXPECT_FALSE(unchanged->isAcceptedFor(doc.row.copyWith({.table = doc.edited(u"x"_s)})));
    // The row already reads yeni, yet the draft was made from hücre: a row that matches the
    // candidate is not enough.
    EXPECT_FALSE(doc.draft(u"yeni"_s)->isAcceptedFor(doc.row.copyWith({.table = doc.edited(u"yeni"_s)})));
}

TEST(EditorPendingTableDraftStore, ReplacesADraftOnlyWhenItContinuesTheSameEdit)
{
    const TableDocument doc;
    // The store gets a bare pointer to the controller, so doc is declared first and is destroyed
    // after the store.
    EditorPendingTableDraftStore store(doc.controller.get());
    int notifications = 0;
    store.addListener([&] { ++notifications; });

    const auto first = doc.draft(u"bir"_s);
    store.retain(first);
    // It has the same cell, row and source pointer as first, so it takes that draft's place. The
    // list compares handles, so this very object must be in it.
    const auto second = doc.draft(u"iki"_s);
    store.retain(second);
    EXPECT_EQ(store.entries(), (QList<EditorPendingTableDraftHandle>{second}));
    EXPECT_EQ(notifications, 2);

    // An equal table in a new allocation is refused, so provenance goes by pointer. The throw
    // leaves second in place and tells no listener.
    const auto equalButOtherSource = doc.draft(u"üç"_s, std::make_shared<const DocumentTable>(*doc.source));
    EXPECT_EQ(refusalOf([&] { store.retain(equalButOtherSource); }),
              u"A retained table draft cannot change its cell or CAS provenance."_s);
    EXPECT_EQ(store.forRow(doc.row.key(), u"t"_s), second);
    EXPECT_EQ(notifications, 2);

    const auto rowWithOtherTable = doc.row.copyWith({.table = table(u"v"_s)});
    EditorRowList rowsWithOtherTable = doc.controller->rows();
    // The snapshot must hold this version of the row, or the draft's own constructor would throw
    // before the store is asked.
    rowsWithOtherTable[1] = rowWithOtherTable;
    const auto otherTableDraft = std::make_shared<const EditorPendingTableDraft>(
        u"v-x"_s, std::make_shared<const DocumentTable>(*rowWithOtherTable.table()), rowWithOtherTable,
        rowsWithOtherTable, *rowWithOtherTable.table(), valueOf(u"hücre"_s, 0));
    EXPECT_EQ(refusalOf([&] { store.retain(otherTableDraft); }),
              u"A source row with a pending draft cannot change table identity."_s);

    // The content equals that of second but the object is new: removal goes by handle, so a holder
    // of an outdated draft cannot drop its successor.
    EXPECT_FALSE(store.remove(doc.row.key(), u"t"_s, doc.draft(u"iki"_s)));
    EXPECT_FALSE(store.remove(doc.row.key(), u"u"_s, second));
    EXPECT_EQ(notifications, 2);
    EXPECT_TRUE(store.remove(doc.row.key(), u"t"_s, second));
    EXPECT_EQ(notifications, 3);
    EXPECT_FALSE(store.isNotEmpty());
}

TEST(EditorPendingTableDraftStore, KeepsInsertionOrderAcrossReplacements)
{
    const TableDocument doc;
    // A snapshot of two table rows: the first row given table "w" of its own.
    EditorPendingTableDraftStore store(doc.controller.get());
    const EditorRow paragraphRow = doc.controller->rows()[0];
    const auto second = std::make_shared<const DocumentTable>(table(u"w"_s));
    const EditorRow tableRow = paragraphRow.copyWith({.table = *second});
    // One snapshot serves the drafts of both tables, so it has to contain both rows as they are.
    const EditorRowList rows{tableRow, doc.row};
    const auto makeW = [&](const QString &text) {
        return std::make_shared<const EditorPendingTableDraft>(u"w-x"_s, second, tableRow, rows,
                                                               second->updateCell(u"w-x"_s, {.text = text}),
                                                               valueOf(text, 0));
    };
    const auto makeT = [&](const QString &text) {
        return std::make_shared<const EditorPendingTableDraft>(u"t-x"_s, doc.source, doc.row, rows,
                                                               doc.edited(text), valueOf(text, 0));
    };
    store.retain(makeT(u"a"_s));
    const auto w = makeW(u"b"_s);
    store.retain(w);
    const auto t = makeT(u"c"_s);
    // c continues the edit of a and takes over its slot; removing and appending would give w, t.
    store.retain(t);
    EXPECT_EQ(store.entries(), (QList<EditorPendingTableDraftHandle>{t, w}));
}

TEST(EditorPendingTableDraftStore, ReportsUnacceptedChanges)
{
    const TableDocument doc;
    EditorPendingTableDraftStore store(doc.controller.get());
    const auto otherController = controllerOf(QStringList{u"a"_s});
    EXPECT_FALSE(store.hasUnacceptedChangesFor(doc.controller.get()));
    EXPECT_FALSE(store.hasUnacceptedChangesFor(otherController.get()));

    const auto settled = std::make_shared<const EditorPendingTableDraft>(
        u"t-x"_s, doc.source, doc.row, doc.controller->rows(), *doc.source, valueOf(u"hücre"_s, 5));
    store.retain(settled);
    EXPECT_FALSE(store.hasUnacceptedChangesFor(doc.controller.get()));
    // The same draft is settled for its own controller, whose row still holds the source, and
    // unaccepted for one that does not have that table.
    EXPECT_TRUE(store.hasUnacceptedChangesFor(otherController.get()));
    ASSERT_TRUE(store.remove(doc.row.key(), u"t"_s, settled));

    const auto changed = doc.draft(u"yeni"_s);
    store.retain(changed);
    EXPECT_TRUE(store.hasUnacceptedChangesFor(doc.controller.get()));
    ASSERT_TRUE(store.remove(doc.row.key(), u"t"_s, changed));
    EXPECT_FALSE(store.hasUnacceptedChangesFor(doc.controller.get()));
}

TEST(EditorPendingTableDraftStore, IsEmptyAndRefusesDraftsOnceDisposed)
{
    const TableDocument doc;
    EditorPendingTableDraftStore store(doc.controller.get());
    int notifications = 0;
    store.addListener([&] { ++notifications; });
    const auto draft = doc.draft(u"yeni"_s);
    store.retain(draft);
    // dispose() empties the store without telling listeners: the count stays at the 1 from
    // retain().
    store.dispose();
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_FALSE(store.isNotEmpty());
    EXPECT_EQ(store.forRow(doc.row.key(), u"t"_s), nullptr);
    // On a disposed store lookup and removal answer with nothing found, while retain() throws.
    EXPECT_FALSE(store.remove(doc.row.key(), u"t"_s, draft));
    EXPECT_FALSE(store.hasUnacceptedChangesFor(nullptr));
    // refusalOf() does not serve here, as it catches ArgumentError and this is a StateError.
    // Without ADD_FAILURE() a missing throw would pass unnoticed.
    try {
        store.retain(draft);
        ADD_FAILURE() << "no error";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Cannot retain a draft in a disposed store."_s);
    }
}
