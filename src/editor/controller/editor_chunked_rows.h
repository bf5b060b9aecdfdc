#pragma once

// editor_row.h includes this at its end, so every user of a row gets its list too.
#include "editor/controller/editor_row.h"

#include <QList>
#include <compare>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

namespace orvel {

// The rows of a document column, held in implicitly shared chunks of a few dozen rows.
// A copy shares every chunk; a change copies the chunk it touches and the small chunk
// index, so a keystroke in a long document costs the same as in a short one, and the list
// it replaced stays whole for whoever still holds it. Reads like a QList of rows.
class EditorRowList {
    template <bool Const>
    class Iterator;

public:
    using value_type = EditorRow;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = EditorRow &;
    using const_reference = const EditorRow &;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    EditorRowList() = default;
    EditorRowList(std::initializer_list<EditorRow> rows);
    template <std::input_iterator It>
    EditorRowList(It first, It last)
    {
        for (; first != last; ++first)
            push_back(*first);
    }

    qsizetype size() const { return _ends.isEmpty() ? 0 : _ends.last(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }

    const EditorRow &operator[](qsizetype index) const;
    EditorRow &operator[](qsizetype index);
    const EditorRow &at(qsizetype index) const { return (*this)[index]; }
    const EditorRow &first() const { return _chunks.first().first(); }
    const EditorRow &last() const { return _chunks.last().last(); }
    const EditorRow &front() const { return first(); }
    const EditorRow &back() const { return last(); }
    EditorRow &first() { return _chunks.first().first(); }
    EditorRow &last() { return _chunks.last().last(); }
    const EditorRow &constFirst() const { return first(); }
    const EditorRow &constLast() const { return last(); }

    const_iterator begin() const;
    const_iterator end() const;
    const_iterator cbegin() const;
    const_iterator cend() const;
    const_iterator constBegin() const;
    const_iterator constEnd() const;
    iterator begin();
    iterator end();

    void push_back(const EditorRow &row);
    void append(const EditorRow &row) { push_back(row); }
    void append(const EditorRowList &rows);
    template <class... Args>
    void emplace_back(Args &&...args)
    {
        push_back(EditorRow(std::forward<Args>(args)...));
    }
    void prepend(const EditorRow &row) { insert(0, row); }
    void insert(qsizetype index, const EditorRow &row) { insert(index, 1, row); }
    void insert(qsizetype index, qsizetype count, const EditorRow &row);
    void replace(qsizetype index, const EditorRow &row);
    void remove(qsizetype index, qsizetype count = 1);
    void removeAt(qsizetype index) { remove(index); }
    void removeFirst() { remove(0); }
    void removeLast() { remove(size() - 1); }
    void pop_back() { removeLast(); }
    EditorRow takeAt(qsizetype index);
    EditorRow takeFirst() { return takeAt(0); }
    EditorRow takeLast() { return takeAt(size() - 1); }
    void clear();
    // Rows live in chunks; there is no one block to reserve.
    void reserve(qsizetype) {}

    // Rows [position, position + length), or to the end for a negative length; whole
    // chunks inside the range are shared, not copied.
    EditorRowList mid(qsizetype position, qsizetype length = -1) const;
    EditorRowList sliced(qsizetype position, qsizetype length) const { return mid(position, length); }
    EditorRowList sliced(qsizetype position) const { return mid(position); }

    // The number of leading rows that are the same row objects in both lists, and of
    // trailing ones among the rows after `skip` leading ones; shared chunks are passed
    // over whole, so lists that differ in a few rows compare in a few steps.
    qsizetype commonPrefix(const EditorRowList &other) const;
    qsizetype commonSuffix(const EditorRowList &other, qsizetype skip) const;
    // The storage that holds row `index`: equal for lists that share that chunk.
    const void *chunkIdentity(qsizetype index) const;

    EditorRowList &operator+=(const EditorRowList &rows)
    {
        append(rows);
        return *this;
    }
    EditorRowList &operator+=(const EditorRow &row)
    {
        push_back(row);
        return *this;
    }
    EditorRowList &operator<<(const EditorRow &row) { return *this += row; }
    friend EditorRowList operator+(EditorRowList a, const EditorRowList &b) { return a += b; }
    bool operator==(const EditorRowList &other) const;
    // Whether the two are copies of one list that neither changed since.
    bool isSharedWith(const EditorRowList &other) const { return _chunks.isSharedWith(other._chunks); }
    qsizetype indexOf(const EditorRow &row) const;
    bool contains(const EditorRow &row) const { return indexOf(row) >= 0; }

private:
    // Where row `index` sits: its chunk and its place in it; the end is one past the last
    // chunk's last row.
    struct Place {
        qsizetype chunk = 0;
        qsizetype row = 0;
    };
    Place _place(qsizetype index) const;
    qsizetype _chunkStart(qsizetype chunk) const { return chunk == 0 ? 0 : _ends[chunk - 1]; }
    void _shiftEnds(qsizetype fromChunk, qsizetype delta);
    void _appendChunk(QList<EditorRow> rows);
    // Splits an overgrown chunk, drops an empty one and joins a small one to a neighbour.
    void _balance(qsizetype chunk);

    QList<QList<EditorRow>> _chunks;
    // The index one past each chunk's last row.
    QList<qsizetype> _ends;
};

template <bool Const>
class EditorRowList::Iterator {
    using List = std::conditional_t<Const, const EditorRowList, EditorRowList>;

public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = EditorRow;
    using difference_type = qsizetype;
    using reference = std::conditional_t<Const, const EditorRow &, EditorRow &>;
    using pointer = std::conditional_t<Const, const EditorRow *, EditorRow *>;

    Iterator() = default;
    Iterator(List *list, qsizetype index) : _list(list) { _moveTo(index); }
    template <bool Other, class = std::enable_if_t<Const && !Other>>
    Iterator(const Iterator<Other> &other) : _list(other._list), _index(other._index), _place(other._place)
    {
    }

    reference operator*() const { return _list->_chunks[_place.chunk][_place.row]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    Iterator &operator++()
    {
        ++_index;
        if (++_place.row == _list->_chunks.at(_place.chunk).size())
            _place = {_place.chunk + 1, 0};
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator before = *this;
        ++*this;
        return before;
    }
    Iterator &operator--()
    {
        --_index;
        if (_place.row-- == 0)
            _place = {_place.chunk - 1, _list->_chunks.at(_place.chunk - 1).size() - 1};
        return *this;
    }
    Iterator operator--(int)
    {
        Iterator before = *this;
        --*this;
        return before;
    }
    Iterator &operator+=(difference_type n)
    {
        _moveTo(_index + n);
        return *this;
    }
    Iterator &operator-=(difference_type n) { return *this += -n; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator &a, const Iterator &b) { return a._index - b._index; }
    friend bool operator==(const Iterator &a, const Iterator &b) { return a._index == b._index; }
    friend auto operator<=>(const Iterator &a, const Iterator &b) { return a._index <=> b._index; }

private:
    friend class EditorRowList;
    template <bool>
    friend class Iterator;

    void _moveTo(qsizetype index)
    {
        _index = index;
        _place = _list->_place(index);
    }

    List *_list = nullptr;
    qsizetype _index = 0;
    Place _place{};
};

inline EditorRowList::const_iterator EditorRowList::cbegin() const { return begin(); }
inline EditorRowList::const_iterator EditorRowList::cend() const { return end(); }
inline EditorRowList::const_iterator EditorRowList::constBegin() const { return begin(); }
inline EditorRowList::const_iterator EditorRowList::constEnd() const { return end(); }

} // namespace orvel
