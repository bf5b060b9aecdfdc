#pragma once

#include "providers/container/invalidation_record.h"
#include "providers/container/provider_base.h"
#include "providers/container/provider_binding.h"
#include "core/utils/worker_pool.h"

#include <QObject>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class QThread;

namespace orvel {

class ProviderFutureBase;

namespace detail {

class ProviderNode;

struct ProviderIdHash {
    std::size_t operator()(const ProviderId &id) const
    {
        const std::size_t provider = std::hash<const void *>{}(id.provider);
        return id.key ? hashCombine(provider, id.key->hash()) : provider;
    }
};

// The values of one container and the graph of who watches whom. Every member is called
// on the thread that created the container; only the posters of the values and the work
// of future bodies run elsewhere.
class ContainerCore : public std::enable_shared_from_this<ContainerCore> {
public:
    explicit ContainerCore(const std::vector<ProviderBinding> &bindings);
    ~ContainerCore();
    ContainerCore(const ContainerCore &) = delete;
    ContainerCore &operator=(const ContainerCore &) = delete;

    // Discards every value, dependants before what they watch, and ends every subscription.
    void dispose();

    // The value holder, built when needed; rethrows what a failed build threw.
    ProviderElement &read(const ProviderId &id);
    // As read, and `watcher` is rebuilt when the value is rebuilt or discarded, and with
    // `everyChange` also when it changes in place (a new state, a settled future).
    ProviderElement &watch(ProviderNode &watcher, const ProviderId &id, bool everyChange);
    // The work of `watcher`'s body starts only after `future` settled.
    void await(ProviderNode &watcher, std::shared_ptr<ProviderFutureBase> future);
    // Run, in registration order, when the value of `node` is discarded or rebuilt.
    void onDispose(ProviderNode &node, std::function<void()> callback);
    bool isBuilding(const ProviderNode &node) const;

    // The value of `id` changed in place.
    void changed(const ProviderId &id);

    void invalidate(const ProviderId &id);
    // Gives the value of `id` what `apply` makes of it in place and rebuilds its watchers as if
    // it had been rebuilt; when `apply` cannot (it returns false), the value is invalidated.
    using Patch = std::pair<ProviderId, std::function<bool(ProviderElement &)>>;
    void patch(const ProviderId &id, const std::function<bool(ProviderElement &)> &apply);
    // Patches in order, as one change: a watcher that is patched too keeps its patched value
    // instead of being rebuilt; one that cannot be patched is invalidated with its watchers.
    void patch(const std::vector<Patch> &patches);
    // Every value of the provider: all members of a family.
    void invalidateAll(const ProviderBase &provider);
    // Raises the integer value of a state provider by one, building it first when needed.
    void bump(const ProviderBase &provider);
    void setRecorder(InvalidationRecorder recorder);
    WorkerPool &workers() { return _pool; }

    // `callback` runs on the container's thread after the value changed.
    quint64 subscribe(const ProviderId &id, std::function<void()> callback);
    void unsubscribe(quint64 subscription);

    // Called by the nodes.
    void nodeChanged(ProviderNode &node);
    ProviderPoster posterFor(ProviderNode &node);
    void runWhenAwaitedSettled(ProviderNode &node, std::function<std::function<void()>()> work);

private:
    struct Subscription {
        ProviderNode *node = nullptr;
        std::function<void()> callback;
        bool pending = false;
    };
    struct Mailbox;

    void _checkThread() const;
    void _checkAlive() const;
    ProviderNode &_nodeFor(const ProviderId &id);
    ProviderNode *_find(const ProviderId &id) const;
    void _ensureFresh(ProviderNode &node);
    void _build(ProviderNode &node);
    void _discard(ProviderNode &node);
    void _markDirty(ProviderNode &node);
    void _dispose(ProviderNode &node);
    void _detach(ProviderNode &watcher, ProviderNode &dependency);
    void _disposeIfUnwatched(ProviderNode &node);
    void _markPending(ProviderNode &node);
    void _record(InvalidationAction action, std::string_view provider, const std::optional<ProviderKey> &member);
    void _scheduleFlush();
    void _flush();
    int _depth(ProviderNode &node, std::map<ProviderNode *, int> &depths);

    QThread *_thread;
    QObject _context;
    std::shared_ptr<Mailbox> _mailbox;
    WorkerPool _pool;
    std::map<const ProviderBase *, ProviderBinding::ElementFactory> _bindings;
    std::unordered_map<ProviderId, std::shared_ptr<ProviderNode>, ProviderIdHash> _nodes;
    std::map<quint64, Subscription> _subscriptions;
    std::vector<quint64> _pending;
    std::vector<ProviderNode *> _buildStack;
    InvalidationRecorder _recorder;
    quint64 _nextSerial = 1;
    quint64 _nextSubscription = 1;
    bool _flushScheduled = false;
    bool _disposed = false;
};

} // namespace detail
} // namespace orvel
