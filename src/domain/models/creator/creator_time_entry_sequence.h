/*
 * Presents a vector of entries and an optional extra entry as one range for loops and algorithms.
 * The sequence keeps only pointers to the two, and its iterators keep a pointer to the sequence
 * plus an index. The vector and the optional must therefore outlive the sequence, and the sequence
 * its iterators.
 */
#pragma once

#include "domain/models/creator/creator_time_entry.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

namespace orvel {

// A list of stored creator time entries followed by the running one, when there is
// one, walked without copying either.
class CreatorTimeEntrySequence {
public:
    CreatorTimeEntrySequence(const std::vector<CreatorTimeEntry> &stored, const std::optional<CreatorTimeEntry> &live)
        : _stored(&stored), _live(&live)
    {
    }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CreatorTimeEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const CreatorTimeEntry *;
        using reference = const CreatorTimeEntry &;

        Iterator() = default;
        Iterator(const CreatorTimeEntrySequence *sequence, std::size_t index) : _sequence(sequence), _index(index) {}

        reference operator*() const
        {
            // With 3 stored entries, indexes 0 to 2 read the vector and index 3 reads the running
            // entry. The end position must not be dereferenced.
            return _index < _sequence->_stored->size() ? (*_sequence->_stored)[_index] : **_sequence->_live;
        }
        pointer operator->() const { return &**this; }
        Iterator &operator++()
        {
            ++_index;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++_index;
            return before;
        }
        // Compares positions only, so both iterators must come from the same sequence.
        bool operator==(const Iterator &other) const { return _index == other._index; }

    private:
        const CreatorTimeEntrySequence *_sequence = nullptr;
        std::size_t _index = 0;
    };

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }
    // Worked out on each call, so adding or removing an entry during a walk moves the end.
    std::size_t size() const { return _stored->size() + (_live->has_value() ? 1 : 0); }
    bool empty() const { return size() == 0; }

private:
    const std::vector<CreatorTimeEntry> *_stored;
    const std::optional<CreatorTimeEntry> *_live;
};

} // namespace orvel
