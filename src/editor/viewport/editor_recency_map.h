#pragma once

#include <QHash>
#include <QtGlobal>
#include <iterator>
#include <list>
#include <optional>
#include <utility>

namespace orvel {

// A map that remembers the order in which its entries were last put or touched, least
// recent first: the shape of every bounded cache of the layouts and of the view state
// that drops its oldest entries. `Key` needs == and qHash.
template <class Key, class Value> class EditorRecencyMap {
public:
    using Entry = std::pair<Key, Value>;
    using const_iterator = typename std::list<Entry>::const_iterator;

    qsizetype size() const { return static_cast<qsizetype>(_entries.size()); }
    bool isEmpty() const { return _entries.empty(); }
    bool contains(const Key &key) const { return _index.contains(key); }

    // The value without changing the order; null when absent.
    const Value *peek(const Key &key) const
    {
        const auto found = _index.constFind(key);
        return found == _index.cend() ? nullptr : &found.value()->second;
    }
    Value *peek(const Key &key)
    {
        const auto found = _index.constFind(key);
        return found == _index.cend() ? nullptr : &found.value()->second;
    }
    // The value, moved to the most recent end; null when absent.
    Value *touch(const Key &key)
    {
        const auto found = _index.constFind(key);
        if (found == _index.cend())
            return nullptr;
        _entries.splice(_entries.end(), _entries, found.value());
        return &_entries.back().second;
    }
    // Puts the value at the most recent end, replacing an entry of the same key.
    Value &insert(const Key &key, Value value)
    {
        remove(key);
        _entries.emplace_back(key, std::move(value));
        _index.insert(key, std::prev(_entries.end()));
        return _entries.back().second;
    }
    std::optional<Value> take(const Key &key)
    {
        const auto found = _index.constFind(key);
        if (found == _index.cend())
            return std::nullopt;
        const auto position = found.value();
        _index.erase(found);
        std::optional<Value> value(std::move(position->second));
        _entries.erase(position);
        return value;
    }
    bool remove(const Key &key) { return take(key).has_value(); }
    Entry takeOldest()
    {
        Entry oldest = std::move(_entries.front());
        _index.remove(oldest.first);
        _entries.pop_front();
        return oldest;
    }
    void clear()
    {
        _entries.clear();
        _index.clear();
    }

    // Least recent first.
    const_iterator begin() const { return _entries.cbegin(); }
    const_iterator end() const { return _entries.cend(); }
    const Entry &newest() const { return _entries.back(); }

private:
    std::list<Entry> _entries;
    QHash<Key, typename std::list<Entry>::iterator> _index;
};

} // namespace orvel
