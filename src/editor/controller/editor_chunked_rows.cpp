/*
 * Stores rows in chunks and keeps, in step with them, the running end index of each chunk, from
 * which a row's chunk and the list's size are found. Edits change one chunk, shift the ends from
 * there on and then let _balance() restore reasonable chunk sizes. Comparisons use the sharing
 * between copies: two chunks with the same storage are equal without looking at their rows. Any
 * edit that changes a chunk's row count must update both lists, or lookups land in the wrong
 * chunk.
 */
#include "editor/controller/editor_chunked_rows.h"

#include <algorithm>

namespace orvel {
namespace {

// Big enough that a long document has few chunks, small enough that copying the one a
// keystroke changes is cheap.
constexpr qsizetype kChunkRows = 64;

} // namespace

EditorRowList::EditorRowList(std::initializer_list<EditorRow> rows)
{
    for (const EditorRow &row : rows)
        push_back(row);
}

// Tries the guessed chunk and its two neighbours before the binary search. With full chunks, index
// 130 guesses chunk 2 and finds row 2 there. An index equal to size() gives one past the last
// chunk, row 0, which is also the answer for an empty list.
EditorRowList::Place EditorRowList::_place(qsizetype index) const
{
    // Chunks mostly hold their full count, so a loop over the rows by index finds each
    // row's chunk by division, not by searching.
    const qsizetype count = _chunks.size();
    const qsizetype guess = std::min(index / kChunkRows, count - 1);
    for (qsizetype chunk = std::max<qsizetype>(guess - 1, 0); chunk <= std::min(guess + 1, count - 1); ++chunk)
        if (index >= _chunkStart(chunk) && index < _ends[chunk])
            return {chunk, index - _chunkStart(chunk)};
    // The first end greater than the index belongs to the chunk that holds it.
    const auto found = std::upper_bound(_ends.cbegin(), _ends.cend(), index);
    const qsizetype chunk = found - _ends.cbegin();
    return {chunk, chunk == _chunks.size() ? 0 : index - _chunkStart(chunk)};
}

const EditorRow &EditorRowList::operator[](qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    const Place place = _place(index);
    return _chunks.at(place.chunk).at(place.row);
}

// Non-const access detaches the chunk if it is shared, so other copies of the list keep their old
// row.
EditorRow &EditorRowList::operator[](qsizetype index)
{
    Q_ASSERT(index >= 0 && index < size());
    const Place place = _place(index);
    return _chunks[place.chunk][place.row];
}

EditorRowList::const_iterator EditorRowList::begin() const { return {this, 0}; }
EditorRowList::const_iterator EditorRowList::end() const { return {this, size()}; }
// Dereferencing a mutable iterator goes through this same detaching access, so even a loop that
// only reads copies the shared chunks it visits. Use cbegin() and cend() for reading.
EditorRowList::iterator EditorRowList::begin() { return {this, 0}; }
EditorRowList::iterator EditorRowList::end() { return {this, size()}; }

void EditorRowList::_shiftEnds(qsizetype fromChunk, qsizetype delta)
{
    for (qsizetype i = fromChunk; i < _ends.size(); ++i)
        _ends[i] += delta;
}

void EditorRowList::_appendChunk(QList<EditorRow> rows)
{
    if (rows.isEmpty())
        return;
    // The end must be pushed while size() still gives the old total.
    _ends.push_back(size() + rows.size());
    _chunks.push_back(std::move(rows));
}

void EditorRowList::push_back(const EditorRow &row)
{
    // A chunk may hold up to 128 rows after edits, hence the test for at least 64 rather than
    // exactly 64.
    if (_chunks.isEmpty() || _chunks.last().size() >= kChunkRows) {
        _appendChunk({row});
        return;
    }
    _chunks.last().push_back(row);
    ++_ends.last();
}

void EditorRowList::append(const EditorRowList &rows)
{
    if (rows.isEmpty())
        return;
    const qsizetype joined = _chunks.size();
    for (const QList<EditorRow> &chunk : rows._chunks)
        _appendChunk(chunk);
    // A short last chunk here and a short first one there become one.
    if (joined > 0)
        _balance(joined - 1);
}

void EditorRowList::insert(qsizetype index, qsizetype count, const EditorRow &row)
{
    Q_ASSERT(index >= 0 && index <= size() && count >= 0);
    if (count == 0)
        return;
    if (_chunks.isEmpty()) {
        _appendChunk(QList<EditorRow>(count, row));
        _balance(0);
        return;
    }
    Place place = _place(index);
    // Inserting at the end has no chunk of its own, so the rows go after the last row of the last
    // chunk.
    if (place.chunk == _chunks.size())
        place = {place.chunk - 1, _chunks.last().size()};
    _chunks[place.chunk].insert(place.row, count, row);
    _shiftEnds(place.chunk, count);
    _balance(place.chunk);
}

void EditorRowList::replace(qsizetype index, const EditorRow &row) { (*this)[index] = row; }

void EditorRowList::remove(qsizetype index, qsizetype count)
{
    Q_ASSERT(index >= 0 && count >= 0 && index + count <= size());
    if (count == 0)
        return;
    Place place = _place(index);
    // Takes what it can from one chunk per turn. Removing 80 rows at index 60 from three full
    // chunks takes 4, 64 and 12, leaving chunks of 60 and 52.
    while (count > 0) {
        const qsizetype rows = _chunks.at(place.chunk).size();
        const qsizetype taken = std::min(count, rows - place.row);
        _shiftEnds(place.chunk, -taken);
        // Once a whole chunk is gone the next one slides into its index, so place.chunk moves on
        // only in the other branch.
        if (taken == rows) {
            _chunks.removeAt(place.chunk);
            _ends.removeAt(place.chunk);
        } else {
            _chunks[place.chunk].remove(place.row, taken);
            ++place.chunk;
        }
        count -= taken;
        place.row = 0;
    }
    if (isEmpty())
        return;
    // The rows on both sides of the gap may have been left in small chunks.
    const qsizetype after = _place(std::min(index, size() - 1)).chunk;
    // The later chunk goes first: joining the earlier one could remove this chunk and make its
    // index stale.
    _balance(after);
    if (after > 0)
        _balance(after - 1);
}

EditorRow EditorRowList::takeAt(qsizetype index)
{
    // The row is copied out, since remove() would invalidate a reference to it.
    EditorRow row = (*this)[index];
    remove(index);
    return row;
}

void EditorRowList::clear()
{
    _chunks.clear();
    _ends.clear();
}

void EditorRowList::_balance(qsizetype chunk)
{
    if (chunk < 0 || chunk >= _chunks.size())
        return;
    if (chunk + 1 < _chunks.size()) {
        const qsizetype here = _chunks.at(chunk).size();
        const qsizetype next = _chunks.at(chunk + 1).size();
        // Joins only when one side has under 16 rows and the sum is at most 128, so a joined chunk
        // is never split again below. 10 and 64 rows join into 74; 10 and 120 stay apart.
        if (std::min(here, next) < kChunkRows / 4 && here + next <= 2 * kChunkRows) {
            _chunks[chunk].append(_chunks.at(chunk + 1));
            _ends[chunk] = _ends[chunk + 1];
            _chunks.removeAt(chunk + 1);
            _ends.removeAt(chunk + 1);
        }
    }
    const qsizetype rows = _chunks.at(chunk).size();
    if (rows <= 2 * kChunkRows)
        return;
    const QList<EditorRow> whole = _chunks.takeAt(chunk);
    const qsizetype start = _chunkStart(chunk);
    _ends.removeAt(chunk);
    // Cuts an overgrown chunk into full ones and a remainder: 150 rows become 64, 64 and 22. The
    // ends are rebuilt from the start index, which the split does not change.
    for (qsizetype from = 0, at = chunk; from < rows; from += kChunkRows, ++at) {
        const qsizetype taken = std::min(kChunkRows, rows - from);
        _chunks.insert(at, whole.mid(from, taken));
        _ends.insert(at, start + from + taken);
    }
}

EditorRowList EditorRowList::mid(qsizetype position, qsizetype length) const
{
    const qsizetype total = size();
    // An out-of-range position is clamped, so one past the end gives an empty list.
    position = std::clamp<qsizetype>(position, 0, total);
    const qsizetype end = length < 0 ? total : std::min(total, position + length);
    EditorRowList result;
    Place place = _place(position);
    for (qsizetype at = position; at < end; place = {place.chunk + 1, 0}) {
        const QList<EditorRow> &chunk = _chunks.at(place.chunk);
        const qsizetype taken = std::min(chunk.size() - place.row, end - at);
        // Partial chunks at either edge are copied and left short, as no balancing follows:
        // mid(60, 10) over full chunks gives chunks of 4 and 6.
        result._appendChunk(taken == chunk.size() ? chunk : chunk.mid(place.row, taken));
        at += taken;
    }
    return result;
}

namespace {

// Whether the two places read one chunk storage at one row: the rest of that chunk is
// the same rows in both.
template <class Chunks>
bool sameStorage(const Chunks &a, qsizetype chunkA, qsizetype rowA, const Chunks &b, qsizetype chunkB, qsizetype rowB)
{
    return rowA == rowB && a.at(chunkA).constData() == b.at(chunkB).constData();
}

} // namespace

qsizetype EditorRowList::commonPrefix(const EditorRowList &other) const
{
    const qsizetype shorter = std::min(size(), other.size());
    const_iterator a = begin();
    const_iterator b = other.begin();
    while (a._index < shorter) {
        if (sameStorage(_chunks, a._place.chunk, a._place.row, other._chunks, b._place.chunk, b._place.row)) {
            // The rest of the chunk is the same in both; both go on at their next chunk.
            const qsizetype rest = _chunks.at(a._place.chunk).size() - a._place.row;
            // The shared chunk may reach past the shorter list's count, so the result is capped.
            if (a._index + rest >= shorter)
                return shorter;
            a._index += rest;
            b._index += rest;
            a._place = {a._place.chunk + 1, 0};
            b._place = {b._place.chunk + 1, 0};
            continue;
        }
        if (!a->isSameObject(*b))
            break;
        ++a;
        ++b;
    }
    return a._index;
}

qsizetype EditorRowList::commonSuffix(const EditorRowList &other, qsizetype skip) const
{
    // Leaving out the skipped rows keeps the suffix from overlapping the prefix: for lists of 2
    // and 1 rows with one common leading row, the limit is 0.
    const qsizetype limit = std::min(size(), other.size()) - skip;
    qsizetype suffix = 0;
    const_iterator a = end();
    const_iterator b = other.end();
    while (suffix < limit) {
        --a;
        --b;
        if (sameStorage(_chunks, a._place.chunk, a._place.row, other._chunks, b._place.chunk, b._place.row)) {
            // Rows [0, row] of the chunk are the same in both; both go back to its start.
            const qsizetype same = a._place.row + 1;
            if (suffix + same >= limit)
                return limit;
            suffix += same;
            // Both iterators now stand on row 0 of the chunk, so the next decrement enters the
            // previous one.
            a._index -= same - 1;
            b._index -= same - 1;
            a._place.row = 0;
            b._place.row = 0;
            continue;
        }
        if (!a->isSameObject(*b))
            break;
        ++suffix;
    }
    return suffix;
}

// The index must name an existing row; size() would point past the last chunk.
const void *EditorRowList::chunkIdentity(qsizetype index) const
{
    return _chunks.at(_place(index).chunk).constData();
}

qsizetype EditorRowList::indexOf(const EditorRow &row) const
{
    const const_iterator found = std::find(begin(), end(), row);
    return found == end() ? -1 : found - begin();
}

bool EditorRowList::operator==(const EditorRowList &other) const
{
    if (size() != other.size())
        return false;
    // Rows known to be the same objects are skipped; the rest are compared by value, because equal
    // rows may be different objects.
    const qsizetype same = commonPrefix(other);
    return std::equal(begin() + same, end(), other.begin() + same);
}

} // namespace orvel
