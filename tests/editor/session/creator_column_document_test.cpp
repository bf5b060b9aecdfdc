/*
 * Checks a document whose task tree is spread over columns by a stored layout that maps task ids
 * to column indexes. Saving one column sends the whole document to the store in one call, then
 * checks the answer before tasks and layout are replaced; new blocks get their ids from that
 * answer and their place from the saved column. A stale column, an id sent twice or an answer that
 * does not fit raises StateError, and a refused answer leaves the document as it was. The store's
 * answer can be rewritten by a hook, which runs while the save is still open.
 */
#include "editor/session/creator_column_document.h"

#include "core/errors/errors.h"
#include "editor/session/creator_document_test_store.h"
#include "qstring_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::ideaTask;
using testing::InMemoryIdeaDocument;
using testing::titlesOf;

// Has no id, which marks the block as new: the store gives it one, from 100 on in these tests.
CreatorIdeaDocumentBlock newBlock(const QString &title, int depth = 0,
                                  CreatorIdeaBlockType type = CreatorIdeaBlockType::paragraph)
{
    return {.depth = depth, .title = title, .createdAt = testing::documentCreatedAt(), .blockType = type};
}

// Top-level 12 "a" (child 14 "a1"), 13 "b", 15 "c".
QList<CreatorIdeaTask> fourTasks()
{
    // Task 14 names 12 as its parent, so the document order is 12, 14, 13, 15, unlike the order of
    // this list.
    return {ideaTask(12, u"a"_s, std::nullopt, 0), ideaTask(13, u"b"_s, std::nullopt, 1),
            ideaTask(14, u"a1"_s, 12, 0), ideaTask(15, u"c"_s, std::nullopt, 2)};
}

// Answers an empty string when nothing is thrown, so a comparison with an expected message fails.
template <class Action>
QString columnStateErrorOf(Action &&action)
{
    try {
        action();
    } catch (const StateError &error) {
        return error.message();
    }
    return {};
}

struct PartitionCase {
    const char *name;
    const char *layout; // JSON text, or nullptr for no stored layout
    QList<QStringList> columns;
    const char *assignments; // the layout's assignments after the partition
};

// In the second case 13 has 7.9, which clamps to the last column, 2; 15 has the text "2", which is
// no number, so it falls to column 0 like a task without an entry. In the third, 15 clamps from -4
// up to 0, and 14 follows its parent 12 into column 0 although its own entry says 1.
const PartitionCase kPartitionCases[] = {
    {"no layout: one column with the whole document", nullptr, {{u"a"_s, u"a1"_s, u"b"_s, u"c"_s}},
     R"({"12":0,"14":0,"13":0,"15":0})"},
    {"unparsable keys and non-numbers are skipped, columns clamp",
     R"({"count":3,"assignments":{"12":1,"x":0,"13":7.9,"15":"2"}})",
     {{u"c"_s}, {u"a"_s, u"a1"_s}, {u"b"_s}}, R"({"12":1,"14":1,"13":2,"15":0})"},
    {"a nested block follows its top-level block, whatever its own entry says",
     R"({"count":2,"assignments":{"12":0,"14":1,"13":1,"15":-4}})", {{u"a"_s, u"a1"_s, u"c"_s}, {u"b"_s}},
     R"({"12":0,"14":0,"13":1,"15":0})"},
    {"a null count is one column", R"({"count":null,"assignments":{"13":5}})", {{u"a"_s, u"a1"_s, u"b"_s, u"c"_s}},
     R"({"12":0,"14":0,"13":0,"15":0})"},
};

TEST(CreatorColumnDocument, PartitionsTheTaskTreeByTheLayout)
{
    for (const PartitionCase &c : kPartitionCases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> layout = c.layout ? std::optional(parseJson(QString::fromUtf8(c.layout))) : std::nullopt;
        InMemoryIdeaDocument store;
        CreatorColumnDocument document(layout, store.saveFunction(), fourTasks());
        ASSERT_EQ(document.count(), c.columns.size());
        for (int i = 0; i < document.count(); ++i) {
            EXPECT_EQ(titlesOf(document.columns(i)), c.columns[i]) << "column " << i;
            // Sort orders restart at 0 in each column and count nested tasks along: with one
            // column a, a1, b, c get 0, 1, 2, 3.
            for (qsizetype k = 0; k < document.columns(i).size(); ++k)
                EXPECT_EQ(document.columns(i)[k].sortOrder(), double(k));
        }
        // The layout is rewritten from the partition, so every task has an entry here, even if the
        // stored layout had none for it, and unreadable entries are gone.
        EXPECT_EQ(writeJson(document.layout()["assignments"]), QString::fromUtf8(c.assignments));
    }
}

// A count of the wrong type or with a fraction is a FormatError; a whole number out of range is an
// ArgumentError. Null, as in the partition cases above, means one column.
TEST(CreatorColumnDocument, RefusesAStoredCountThatIsNoWholeNumberInRange)
{
    InMemoryIdeaDocument store;
    for (const char *text : {R"({"count":2.5})", R"({"count":"2"})"}) {
        SCOPED_TRACE(text);
        try {
            CreatorColumnDocument(parseJson(QString::fromUtf8(text)), store.saveFunction(), {});
            ADD_FAILURE() << "accepted";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), u"Belge sütun sayısı tam sayı olmalı."_s);
        }
    }
    for (const char *text : {R"({"count":0})", R"({"count":524289})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CreatorColumnDocument(parseJson(QString::fromUtf8(text)), store.saveFunction(), {}), ArgumentError);
    }
}

TEST(CreatorColumnDocument, SavingAColumnSendsTheWholeDocumentAndAssignsNewBlocksToIt)
{
    InMemoryIdeaDocument store;
    // Only 13 has an entry, so column 0 holds a, a1 and c, column 2 holds b, and column 1 starts
    // empty.
    CreatorColumnDocument document(parseJson(uR"({"count":3,"assignments":{"13":2}})"_s), store.saveFunction(),
                                   fourTasks());
    int notified = 0;
    document.addListener([&] { ++notified; });
    QList<CreatorIdeaDocumentBlock> column1{newBlock(u"yeni"_s), newBlock(u"alt"_s, 1)};

    const QList<CreatorIdeaTask> saved = document.saveColumn(1, column1, document.columns(1));

    EXPECT_EQ(store.calls, 1);
    EXPECT_EQ(titlesOf(store.lastExpected), titlesOf(fourTasks()));
    EXPECT_EQ(titlesOf(saved), (QStringList{u"yeni"_s, u"alt"_s}));
    EXPECT_EQ(titlesOf(document.columns(0)), (QStringList{u"a"_s, u"a1"_s, u"c"_s}));
    EXPECT_EQ(titlesOf(document.columns(2)), (QStringList{u"b"_s}));
    // The keys follow the saved document column by column: 12, 14 and 15 of column 0, the new 100
    // and 101, then 13.
    EXPECT_EQ(writeJsonUtf8(document.layout()),
              R"({"count":3,"assignments":{"12":0,"14":0,"15":0,"100":1,"101":1,"13":2}})");
    EXPECT_EQ(notified, 1);
}

TEST(CreatorColumnDocument, NewBlocksTakeTheNewIdsInTheOrderTheAnswerListsThem)
{
    InMemoryIdeaDocument store;
    store.answer = [](QList<CreatorIdeaTask> stored) {
        // The stored list is a, x (100), y (101); the swap moves the two new rows and leaves the
        // known one in place.
        std::swap(stored[1], stored[2]);
        return stored;
    };
    CreatorColumnDocument document(std::nullopt, store.saveFunction(), {ideaTask(12, u"a"_s)});
    document.saveColumn(0, {{.id = 12, .title = u"a"_s, .createdAt = testing::documentCreatedAt()},
                            newBlock(u"x"_s), newBlock(u"y"_s)},
                        document.columns(0));
    // The answer listed y (101) before x (100): block "x" takes 101 and with it y's row.
    EXPECT_EQ(titlesOf(document.tasks()), (QStringList{u"a"_s, u"y"_s, u"x"_s}));
}

struct AnswerFault {
    const char *name;
    std::function<QList<CreatorIdeaTask>(QList<CreatorIdeaTask>)> answer;
};

TEST(CreatorColumnDocument, RefusesAnAnswerThatDoesNotMapOneToOneAndChangesNothing)
{
    const CreatorIdeaTask stranger = ideaTask(999, u"z"_s);
    // Five blocks are sent: a, a1 and c from column 0, then b and the new one. Putting 999 in
    // place of b keeps the count at five but yields two new ids for one new block.
    const AnswerFault faults[] = {
        {"one task short", [](QList<CreatorIdeaTask> s) { s.removeLast(); return s; }},
        {"one task more", [&](QList<CreatorIdeaTask> s) { s.push_back(stranger); return s; }},
        {"a task without an id", [](QList<CreatorIdeaTask> s) {
             s[1] = CreatorIdeaTask(CreatorIdeaTaskFields{.ideaId = 7, .title = s[1].title()});
             return s;
         }},
        {"duplicate ids", [](QList<CreatorIdeaTask> s) { s[2] = s[1]; return s; }},
        {"a sent id missing", [&](QList<CreatorIdeaTask> s) { s[0] = stranger; return s; }},
        {"more new ids than new blocks", [&](QList<CreatorIdeaTask> s) { s[3] = stranger; return s; }},
    };
    for (const AnswerFault &fault : faults) {
        SCOPED_TRACE(fault.name);
        InMemoryIdeaDocument store;
        store.answer = fault.answer;
        CreatorColumnDocument document(parseJson(uR"({"count":2,"assignments":{"13":1}})"_s), store.saveFunction(),
                                       fourTasks());
        const QString layoutBefore = writeJson(document.layout());
        const QList<CreatorIdeaTask> tasksBefore = document.tasks();
        QList<CreatorIdeaDocumentBlock> column1 = CreatorColumnDocument::blocksFor(document.columns(1));
        column1.push_back(newBlock(u"yeni"_s));

        EXPECT_EQ(columnStateErrorOf([&] { document.saveColumn(1, column1, document.columns(1)); }),
                  u"Sütun kayıt yanıtı doğrulanamadı."_s);
        // The save did reach the store; the refusal comes from checking the answer, before
        // anything in the document is replaced.
        EXPECT_EQ(store.calls, 1);
        EXPECT_EQ(writeJson(document.layout()), layoutBefore);
        EXPECT_EQ(titlesOf(document.tasks()), titlesOf(tasksBefore));
    }
}

TEST(CreatorColumnDocument, RefusesBeforeSendingAStaleColumnOrAnIdSentTwice)
{
    InMemoryIdeaDocument store;
    CreatorColumnDocument document(parseJson(uR"({"count":2,"assignments":{"13":1}})"_s), store.saveFunction(),
                                   fourTasks());
    QList<CreatorIdeaTask> stale = document.columns(1);
    // Only the title differs from the current task, which is enough to make the column stale.
    stale[0] = stale[0].copyWith({.title = u"eski"_s});
    EXPECT_EQ(columnStateErrorOf([&] { document.saveColumn(1, {newBlock(u"x"_s)}, stale); }),
              u"Sütun başka bir yerde değişti. Taslak korunuyor."_s);
    // With two columns, index 2 does not exist; it is refused with the same message as a stale
    // column.
    EXPECT_EQ(columnStateErrorOf([&] { document.saveColumn(2, {}, {}); }),
              u"Sütun başka bir yerde değişti. Taslak korunuyor."_s);
    // Column 1 claims block 12 of column 0.
    EXPECT_EQ(columnStateErrorOf([&] {
                  document.saveColumn(1, {{.id = 12, .title = u"a"_s, .createdAt = testing::documentCreatedAt()}},
                                      document.columns(1));
              }),
              u"Sütun kayıt yanıtı doğrulanamadı."_s);
    EXPECT_EQ(store.calls, 0);
}

TEST(CreatorColumnDocument, TasksReceivedDuringASaveWaitForItsEnd)
{
    InMemoryIdeaDocument store;
    CreatorColumnDocument document(std::nullopt, store.saveFunction(), {ideaTask(12, u"a"_s)});
    QList<CreatorIdeaTask> elsewhere{ideaTask(12, u"a"_s), ideaTask(50, u"uzak"_s, std::nullopt, 1)};
    // The hook runs inside saveColumn, so the received list is held back and a change of the
    // column count is refused.
    store.answer = [&](QList<CreatorIdeaTask> stored) {
        document.receiveTasks(elsewhere);
        EXPECT_EQ(document.tasks().size(), 1) << "applied during the save";
        EXPECT_THROW(document.setCount(2), StateError);
        return stored;
    };
    document.saveColumn(0, CreatorColumnDocument::blocksFor(document.columns(0)), document.columns(0));
    // The held list is applied after the save and replaces its result: task 50 was not in the
    // answer.
    EXPECT_EQ(titlesOf(document.tasks()), (QStringList{u"a"_s, u"uzak"_s}));
}

TEST(CreatorColumnDocument, RemovingColumnsKeepsContentAndMovesOnlyBlankParagraphs)
{
    InMemoryIdeaDocument store;
    const QList<CreatorIdeaTask> withBlank{ideaTask(12, u"a"_s), ideaTask(13, u""_s, std::nullopt, 1)};
    CreatorColumnDocument blank(parseJson(uR"({"count":2,"assignments":{"13":1}})"_s), store.saveFunction(), withBlank);
    blank.setCount(1);
    EXPECT_EQ(titlesOf(blank.columns(0)), (QStringList{u"a"_s, u""_s}));

    const QList<CreatorIdeaTask> withTodo{ideaTask(12, u"a"_s),
                                          ideaTask(13, u""_s, std::nullopt, 1, CreatorIdeaBlockType::todo)};
    // An empty to-do block counts as content, so the shrink is refused and the layout keeps both
    // columns.
    CreatorColumnDocument todo(parseJson(uR"({"count":2,"assignments":{"13":1}})"_s), store.saveFunction(), withTodo);
    EXPECT_EQ(columnStateErrorOf([&] { todo.setCount(1); }),
              u"Kaldırılacak sütunlarda içerik var. Önce içeriği taşıyın veya sütunları boşaltın."_s);
    EXPECT_EQ(writeJson(todo.layout()), uR"({"count":2,"assignments":{"12":0,"13":1}})"_s);
}

TEST(CreatorColumnDocument, ImportedTemplateColumnsStandBehindTheExistingContent)
{
    InMemoryIdeaDocument store;
    CreatorColumnDocument document(parseJson(uR"({"count":2,"assignments":{"13":1}})"_s), store.saveFunction(),
                                   {ideaTask(12, u"a"_s), ideaTask(13, u"b"_s, std::nullopt, 1)});
    // Template column i goes to the end of column i; the third has no counterpart, so the count
    // grows from 2 to 3.
    document.importColumns({{newBlock(u"t0"_s)}, {newBlock(u"t1"_s)}, {newBlock(u"t2"_s)}});
    ASSERT_EQ(document.count(), 3);
    EXPECT_EQ(titlesOf(document.columns(0)), (QStringList{u"a"_s, u"t0"_s}));
    EXPECT_EQ(titlesOf(document.columns(1)), (QStringList{u"b"_s, u"t1"_s}));
    EXPECT_EQ(titlesOf(document.columns(2)), (QStringList{u"t2"_s}));

    CreatorIdeaDocumentBlock carried = newBlock(u"x"_s);
    carried.id = 12;
    EXPECT_EQ(columnStateErrorOf([&] { document.importColumns({{carried}}); }),
              u"Şablon mevcut madde kimliği içeremez; hiçbir içerik değiştirilmedi."_s);
    // Three columns were imported with one save, and the refused import sent none.
    EXPECT_EQ(store.calls, 1);
}

} // namespace
} // namespace orvel
