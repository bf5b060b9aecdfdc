/*
 * Compares EditorRowList, which keeps its rows in chunks, with a plain vector put through the same
 * edits. Both forms hold the same row objects, so the checks compare identity and not just equal
 * content. After an edit the tests read the list by index and by iterator and compare
 * editorRowsDifference with a simple row-by-row search. Copies taken before an edit must keep
 * their old rows, and the last test checks that chunks an edit did not touch stay shared.
 */
#include "editor/controller/editor_row_replacement.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

EditorRow rowWithKey(int key) { return EditorRow({.localKey = key, .title = QString::number(key)}); }

// The rows [first, first + count) with fresh keys, in a plain vector and in a row list.
struct Lists {
    // Both members must go through the same edits in the same order; the helpers below change them
    // together.
    std::vector<EditorRow> plain;
    EditorRowList chunked;
};

Lists listsOf(int count)
{
    Lists lists;
    for (int key = 1; key <= count; ++key) {
        lists.plain.push_back(rowWithKey(key));
        // Appends the object already in the vector. A second rowWithKey(key) would make a separate
        // row and fail the isSameObject checks.
        lists.chunked.push_back(lists.plain.back());
    }
    return lists;
}

// A failed ASSERT here returns from this function only, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
void expectSameRows(const std::vector<EditorRow> &plain, const EditorRowList &chunked)
{
    ASSERT_EQ(chunked.size(), static_cast<qsizetype>(plain.size()));
    ASSERT_EQ(chunked.isEmpty(), plain.empty());
    for (qsizetype i = 0; i < chunked.size(); ++i)
        ASSERT_TRUE(chunked[i].isSameObject(plain[i])) << "row " << i;
    qsizetype forward = 0;
    // The index is advanced inside the check, so the message subtracts one to name the row just
    // compared.
    for (const EditorRow &row : chunked)
        ASSERT_TRUE(row.isSameObject(plain[forward++])) << "iterated row " << forward - 1;
    ASSERT_EQ(forward, chunked.size());
    qsizetype backward = chunked.size();
    // Starts at end(), which holds no row, so the iterator steps back before it is read. The
    // distance check also proves that iterator subtraction works across chunks.
    for (auto it = chunked.end(); it != chunked.begin();) {
        --it;
        --backward;
        ASSERT_TRUE(it->isSameObject(plain[backward])) << "row " << backward << " read backwards";
        ASSERT_EQ(it - chunked.begin(), backward);
    }
    if (!plain.empty()) {
        EXPECT_TRUE(chunked.first().isSameObject(plain.front()));
        EXPECT_TRUE(chunked.last().isSameObject(plain.back()));
    }
}

// The replacement found by walking both lists row by row.
EditorRowReplacement plainDifference(const std::vector<EditorRow> &from, const std::vector<EditorRow> &to)
{
    const int shorter = static_cast<int>(std::min(from.size(), to.size()));
    int prefix = 0;
    while (prefix < shorter && from[prefix].isSameObject(to[prefix]))
        ++prefix;
    int suffix = 0;
    // The suffix may use only rows the prefix left over. Going from [a, a] to [a, a, a] with one
    // shared row, the prefix is 2 and the suffix 0, giving an insertion of one `a` at 2. Without
    // the limit the two would overlap.
    while (suffix < shorter - prefix && from[from.size() - 1 - suffix].isSameObject(to[to.size() - 1 - suffix]))
        ++suffix;
    // `end` is exclusive and counts in the old list, so first == end means a pure insertion.
    EditorRowReplacement replacement{prefix, static_cast<int>(from.size()) - suffix, {}};
    for (int i = prefix; i < static_cast<int>(to.size()) - suffix; ++i)
        replacement.rows.push_back(to[i]);
    return replacement;
}

// The rows as well as the bounds must match, so repeated rows have to be resolved the same way:
// longest prefix first, then suffix.
void expectDifference(const Lists &from, const Lists &to)
{
    const EditorRowReplacement expected = plainDifference(from.plain, to.plain);
    const EditorRowReplacement found = editorRowsDifference(from.chunked, to.chunked);
    EXPECT_EQ(found.first, expected.first);
    EXPECT_EQ(found.end, expected.end);
    EXPECT_EQ(found.rows, expected.rows);
}

// One change made to both forms; `key` gives fresh rows.
struct Edit {
    const char *name;
    std::function<void(Lists &, int &key)> apply;
};

// Inserts one row object `count` times and uses a single key. The equal neighbours make the bounds
// of a difference ambiguous, which tests the prefix-first rule.
void insertRows(Lists &lists, int at, int count, int &key)
{
    const EditorRow row = rowWithKey(++key);
    lists.plain.insert(lists.plain.begin() + at, count, row);
    lists.chunked.insert(at, count, row);
}

// The range [at, at + count) must lie inside the list, since vector::erase does not check it.
void removeRows(Lists &lists, int at, int count)
{
    lists.plain.erase(lists.plain.begin() + at, lists.plain.begin() + at + count);
    lists.chunked.remove(at, count);
}

void replaceRow(Lists &lists, int at, int &key)
{
    lists.plain[at] = rowWithKey(++key);
    // Assigns the vector's new row so that both forms share the object.
    lists.chunked[at] = lists.plain[at];
}

} // namespace

TEST(EditorChunkedRows, EditsAcrossChunkEdgesReadLikeAPlainList)
{
    // 300 rows fill several chunks; the edits land at both ends, inside chunks and on the
    // edges between them, grow a chunk past splitting and empty whole chunks.
    const std::vector<Edit> edits = {
        {"insert at the start", [](Lists &l, int &k) { insertRows(l, 0, 1, k); }},
        {"insert at the end", [](Lists &l, int &k) { insertRows(l, static_cast<int>(l.plain.size()), 1, k); }},
        {"insert on a chunk edge", [](Lists &l, int &k) { insertRows(l, 64, 1, k); }},
        {"insert just before a chunk edge", [](Lists &l, int &k) { insertRows(l, 63, 2, k); }},
        {"insert a long run in the middle", [](Lists &l, int &k) { insertRows(l, 150, 400, k); }},
        {"replace the first row", [](Lists &l, int &k) { replaceRow(l, 0, k); }},
        {"replace a middle row", [](Lists &l, int &k) { replaceRow(l, 377, k); }},
        {"replace the last row", [](Lists &l, int &k) { replaceRow(l, static_cast<int>(l.plain.size()) - 1, k); }},
        {"remove the first row", [](Lists &l, int &) { removeRows(l, 0, 1); }},
        {"remove the last row", [](Lists &l, int &) { removeRows(l, static_cast<int>(l.plain.size()) - 1, 1); }},
        {"remove across a chunk edge", [](Lists &l, int &) { removeRows(l, 60, 10); }},
        {"remove several whole chunks", [](Lists &l, int &) { removeRows(l, 100, 330); }},
        {"remove all but the ends", [](Lists &l, int &) { removeRows(l, 1, static_cast<int>(l.plain.size()) - 2); }},
        {"remove everything", [](Lists &l, int &) { removeRows(l, 0, static_cast<int>(l.plain.size())); }},
        {"insert into the empty list", [](Lists &l, int &k) { insertRows(l, 0, 3, k); }},
    };
    // The edits run in sequence on one list, so their order and sizes matter. It grows from 300 to
    // 305 rows, then to 705 with the long run, which is why index 377 exists. The removals bring
    // it to 704, 703, 693, 363, 2 and 0, and the final insertion starts from empty.
    Lists lists = listsOf(300);
    int key = 300;
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        // Copies the row list before the edit; a write that reached shared chunks would show up in
        // this copy.
        const Lists before = lists;
        edit.apply(lists, key);
        ASSERT_NO_FATAL_FAILURE(expectSameRows(lists.plain, lists.chunked));
        // The list taken before keeps what it held, and the difference names the edit.
        ASSERT_NO_FATAL_FAILURE(expectSameRows(before.plain, before.chunked));
        expectDifference(before, lists);
        // The reverse direction turns each insertion into a removal, so both are checked for every
        // edit.
        expectDifference(lists, before);
    }
}

TEST(EditorChunkedRows, RandomEditsMidsAndJoinsAgreeWithAPlainList)
{
    // The fixed seed lets a failing step be reproduced by running the same build again.
    std::mt19937 random(66);
    Lists lists = listsOf(500);
    int key = 500;
    // The bound must be above zero because it is used as a divisor. That is why the cases that
    // remove or replace a row skip an empty list.
    const auto below = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const Lists before = lists;
        const int size = static_cast<int>(lists.plain.size());
        switch (below(5)) {
        case 0:
            // The position may equal the size, which appends. Every seventh step may insert up to
            // 150 rows instead of 3, so that long runs are tried too.
            insertRows(lists, below(size + 1), 1 + below(step % 7 == 0 ? 150 : 3), key);
            break;
        case 1:
            if (size > 0) {
                const int at = below(size);
                // Limited to the rows from `at` onwards. As at < size, the bound is at least 1 and
                // at least one row is removed.
                removeRows(lists, at, 1 + below(std::min(size - at, step % 5 == 0 ? 140 : 3)));
            }
            break;
        case 2:
            if (size > 0)
                replaceRow(lists, below(size), key);
            break;
        case 3: {
            // The list put together again without a slice of it, as a replacement is built.
            const int at = below(size + 1);
            // The slice may be empty and stays within the list: with 500 rows and at = 450, the
            // length is 0 to 50.
            const int length = below(std::min(size - at, 100) + 1);
            const EditorRowList head = lists.chunked.mid(0, at);
            const EditorRowList tail = lists.chunked.mid(at + length);
            // The head is compared before the vector loses its slice, while its first `at` rows
            // still match.
            ASSERT_NO_FATAL_FAILURE(expectSameRows({lists.plain.begin(), lists.plain.begin() + at}, head));
            lists.plain.erase(lists.plain.begin() + at, lists.plain.begin() + at + length);
            lists.chunked = head + tail;
            break;
        }
        default:
            lists.plain.push_back(rowWithKey(++key));
            lists.chunked.push_back(lists.plain.back());
        }
        ASSERT_NO_FATAL_FAILURE(expectSameRows(lists.plain, lists.chunked));
        expectDifference(before, lists);
    }
}

TEST(EditorChunkedRows, AChangeOfOneRowLeavesTheOtherChunksShared)
{
    const Lists lists = listsOf(640);
    EditorRowList edited = lists.chunked;
    // Writing through the index must give `edited` its own chunk for this row and leave `lists` as
    // it was.
    edited[300] = rowWithKey(1000);

    // Every row outside the changed one's chunk still lives where the first list keeps it.
    int shared = 0;
    for (qsizetype i = 0; i < edited.size(); ++i)
        shared += edited.chunkIdentity(i) == lists.chunked.chunkIdentity(i) ? 1 : 0;
    EXPECT_NE(edited.chunkIdentity(300), lists.chunked.chunkIdentity(300));
    // Allows at most 128 of the 640 rows to sit in chunks that are no longer shared.
    EXPECT_GE(shared, 640 - 128);
    // Keys start at 1, so index 300 still holds key 301 in the untouched list.
    EXPECT_EQ(lists.chunked[300].localKey(), 301);

    const EditorRowReplacement change = editorRowsDifference(lists.chunked, edited);
    EXPECT_EQ(change.first, 300);
    EXPECT_EQ(change.end, 301);
    ASSERT_EQ(change.rows.size(), 1);
    EXPECT_EQ(change.rows[0].localKey(), 1000);

    // A row inserted before them moves the later chunks without copying them.
    EditorRowList grown = lists.chunked;
    grown.insert(10, rowWithKey(2000));
    // The row inserted at 10 pushes old index 599 to 600, and its chunk must still be the same
    // one.
    EXPECT_EQ(grown.chunkIdentity(600), lists.chunked.chunkIdentity(599));
}
