#pragma once

#include <QtGlobal>
#include <unordered_map>
#include <vector>

namespace orvel {

// Which record an id keeps when the list names it twice.
enum class RepeatedId { lastWins, firstWins };

// The stored records of `records` by id; records without an id are left out. The
// pointers are into `records`, which must outlive the map.
template <class Record>
std::unordered_map<qint64, const Record *> recordsById(const std::vector<Record> &records,
                                                       RepeatedId repeated = RepeatedId::lastWins)
{
    std::unordered_map<qint64, const Record *> byId;
    for (const Record &record : records) {
        if (!record.id())
            continue;
        if (repeated == RepeatedId::lastWins)
            byId[*record.id()] = &record;
        else
            byId.try_emplace(*record.id(), &record);
    }
    return byId;
}

} // namespace orvel
