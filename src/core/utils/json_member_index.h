#pragma once

#include "core/utils/json.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace orvel {

// The members of one JSON map by key, for a map looked up once per member: the ordered map's
// own find walks its members in order, so such lookups over a large map are quadratic. A small
// map is searched in place, a large one hashed once. Holds pointers into `object`, which must
// outlive the index unchanged; a value that is not a map has no members.
class JsonMemberIndex {
public:
    static constexpr std::size_t kSearchedInPlaceUpTo = 16;

    explicit JsonMemberIndex(const Json &object) : _object(object)
    {
        if (!object.is_object() || object.size() <= kSearchedInPlaceUpTo)
            return;
        _members.reserve(object.size());
        // The first of a repeated key, as the map's own find answers.
        for (auto member = object.begin(); member != object.end(); ++member)
            _members.emplace(member.key(), &member.value());
    }

    const Json *find(std::string_view key) const
    {
        if (!_object.is_object())
            return nullptr;
        if (_object.size() <= kSearchedInPlaceUpTo) {
            const auto member = _object.find(key);
            return member == _object.end() ? nullptr : &*member;
        }
        const auto member = _members.find(key);
        return member == _members.end() ? nullptr : member->second;
    }

private:
    const Json &_object;
    std::unordered_map<std::string_view, const Json *> _members;
};

} // namespace orvel
