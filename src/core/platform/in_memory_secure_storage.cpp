/*
 * Keeps secrets in a map, with one mutex guarding the values, the two answering switches and the
 * call counter. Reads, writes and removals first count themselves, then check their switch, and
 * only then touch the map.
 */
#include "core/platform/in_memory_secure_storage.h"

namespace orvel {

std::optional<QString> InMemorySecureStorage::read(const QString &key)
{
    const std::lock_guard lock(_mutex);
    // Counted before the switch is checked, so a refused call is included.
    ++_calls;
    if (!_answersReads)
        throw SecureStorageUnavailable();
    const auto found = _values.find(key);
    if (found == _values.end())
        return std::nullopt;
    return found->second;
}

void InMemorySecureStorage::write(const QString &key, const QString &value)
{
    const std::lock_guard lock(_mutex);
    ++_calls;
    if (!_answersWrites)
        throw SecureStorageUnavailable();
    _values[key] = value;
}

void InMemorySecureStorage::remove(const QString &key)
{
    const std::lock_guard lock(_mutex);
    ++_calls;
    if (!_answersWrites)
        throw SecureStorageUnavailable();
    // Erasing an absent key does nothing, so removing twice is no error.
    _values.erase(key);
}

void InMemorySecureStorage::setAnswering(bool reads, bool writes)
{
    const std::lock_guard lock(_mutex);
    _answersReads = reads;
    _answersWrites = writes;
}

int InMemorySecureStorage::calls() const
{
    const std::lock_guard lock(_mutex);
    return _calls;
}

} // namespace orvel
