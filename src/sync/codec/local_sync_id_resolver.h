#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace orvel {

// How the encoder learns the sync id of a row it refers to by local id: the table's name
// and the local id give that row's sync id, or nothing when none is known. The codec never
// queries the database itself.
class LocalSyncIdResolver {
public:
    virtual ~LocalSyncIdResolver() = default;
    virtual std::optional<QString> resolve(const QString &table, qint64 localId) = 0;
};

// A resolver that answers through one callback, unchanged.
class CallbackLocalSyncIdResolver final : public LocalSyncIdResolver {
public:
    using Callback = std::function<std::optional<QString>(const QString &table, qint64 localId)>;

    explicit CallbackLocalSyncIdResolver(Callback callback) : _callback(std::move(callback)) {}
    std::optional<QString> resolve(const QString &table, qint64 localId) override { return _callback(table, localId); }

private:
    Callback _callback;
};

} // namespace orvel
