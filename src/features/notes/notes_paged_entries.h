#pragma once

#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// A list of a notes dialog read a page at a time, newest first: each read asks for one entry more
// than a page to learn whether another page exists, and an entry a later page repeats (it moved
// between the reads) is listed once.
template <class Entry>
struct NotesPagedEntries {
    static constexpr qint64 kPageSize = 30;

    std::vector<Entry> entries;
    std::set<QString> taken;
    // The last entry of the last page read, repeats included: where the next page starts.
    std::optional<Entry> cursor;
    bool hasMore = false;

    // Takes the answer to a read of kPageSize + 1 entries.
    void append(std::vector<Entry> read)
    {
        hasMore = qint64(read.size()) > kPageSize;
        if (hasMore)
            read.resize(std::size_t(kPageSize));
        if (!read.empty())
            cursor = read.back();
        for (Entry &entry : read)
            if (taken.insert(entry.id).second)
                entries.push_back(std::move(entry));
    }
};

} // namespace orvel
