/*
 * Keeps a graph of lazily built values and renews what depends on a change. A read or watch finds
 * or makes a node and builds it unless it is fresh; a watch also links the two nodes, and an
 * invalidation follows those links, discarding watchers first. Rebuilds that subscriptions wait
 * for, and their callbacks, are gathered into a queued flush. Results from the pool return through
 * a poster, which drops them if the node's generation has moved on.
 */
#include "providers/container/provider_container_core.h"

#include "providers/container/provider_future.h"
#include "providers/container/provider_ref.h"
#include "core/errors/errors.h"

#include <QThread>
#include <algorithm>
#include <mutex>
#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel::detail {

// The value of one provider (or family member) in a container, with its edges: what it
// watches and who watches it. A dirty node keeps its edges until it is rebuilt, so what it
// watched stays alive meanwhile.
class ProviderNode final : public ProviderElementHost {
public:
    // A build that threw also ends as fresh, with buildError set, so its body is not run again on
    // each read.
    enum class Status { unbuilt, fresh, dirty };
    // The second field tells whether the watcher rebuilds on every change in place too.
    using Edges = std::vector<std::pair<ProviderNode *, bool>>;

    ProviderNode(ContainerCore &core, ProviderId providerId, std::unique_ptr<ProviderElement> holder, quint64 serial)
        : core(core), id(std::move(providerId)), element(std::move(holder)), serial(serial)
    {
    }

    void valueChanged() override { core.nodeChanged(*this); }
    ProviderPoster poster() override { return core.posterFor(*this); }
    void runWhenAwaitedSettled(std::function<std::function<void()>()> work) override
    {
        core.runWhenAwaitedSettled(*this, std::move(work));
    }

    std::size_t listenerCount() const { return dependants.size() + subscriptions.size(); }

    ContainerCore &core;
    std::weak_ptr<ProviderNode> self;
    ProviderId id;
    std::unique_ptr<ProviderElement> element;
    quint64 serial; // creation order, for a stable order of rebuilds
    Status status = Status::unbuilt;
    std::exception_ptr buildError;
    // Rises with every build and every discard; posted results of an older build are dropped.
    quint64 generation = 0;
    std::vector<std::function<void()>> disposals;
    // An edge is held at both ends: here and in the dependants of the watched node, whose flag is
    // the one nodeChanged acts on.
    Edges dependencies;
    Edges dependants;
    // Filled while the body runs and cleared when the build ends, so runWhenAwaitedSettled has to
    // be called during the build.
    std::vector<std::shared_ptr<ProviderFutureBase>> awaited;
    std::vector<quint64> subscriptions;
};

namespace {

ProviderNode::Edges::iterator findEdge(ProviderNode::Edges &edges, const ProviderNode *node)
{
    return std::find_if(edges.begin(), edges.end(), [&](const auto &edge) { return edge.first == node; });
}

// Keeps one edge per node and lets the stronger wish win: watching with everyChange true and then
// false leaves one edge with true.
void addEdge(ProviderNode::Edges &edges, ProviderNode *node, bool everyChange)
{
    const auto edge = findEdge(edges, node);
    if (edge == edges.end())
        edges.emplace_back(node, everyChange);
    else
        edge->second = edge->second || everyChange;
}

QString nameOf(const ProviderBase &provider)
{
    return QString::fromLatin1(provider.name().data(), qsizetype(provider.name().size()));
}

// Work waiting for the futures its body awaited.
struct Gate {
    std::weak_ptr<ProviderNode> node;
    quint64 generation = 0;
    std::size_t remaining = 0;
    std::function<std::function<void()>()> work;
};

} // namespace

// Where posters deliver; closed before the container's context object goes away.
struct ContainerCore::Mailbox {
    // Held both while posting and while closing, so the context cannot go away between the null
    // check and the post.
    std::mutex mutex;
    QObject *context = nullptr;
};

ContainerCore::ContainerCore(const std::vector<ProviderBinding> &bindings)
    : _thread(QThread::currentThread()), _mailbox(std::make_shared<Mailbox>())
{
    _mailbox->context = &_context;
    // A later binding for the same provider replaces an earlier one; the closure holds its own
    // copy of the binding.
    for (const ProviderBinding &binding : bindings)
        _bindings[&binding.provider()] = [binding] { return binding.createElement(); };
}

ContainerCore::~ContainerCore() { dispose(); }

void ContainerCore::dispose()
{
    if (_disposed)
        return;
    // Set before anything is torn down: a nested dispose returns at once, and disposal callbacks
    // that invalidate or read find the container already closed.
    _disposed = true;
    {
        // The lock is released before the wait below; a worker blocked on it in a poster would
        // otherwise keep waitForDone from returning. Jobs that finish now find no context and drop
        // their result.
        const std::lock_guard lock(_mailbox->mutex);
        _mailbox->context = nullptr;
    }
    _pool.waitForDone();
    _subscriptions.clear();
    _pending.clear();
    // Dependants go before what they watch: a value may use its dependencies while it is disposed.
    while (!_nodes.empty()) {
        auto leaf = std::find_if(_nodes.begin(), _nodes.end(), [](const auto &entry) {
            return entry.second->dependants.empty();
        });
        if (leaf == _nodes.end())
            leaf = _nodes.begin();
        const std::shared_ptr<ProviderNode> node = leaf->second;
        node->subscriptions.clear();
        for (const auto &[dependant, everyChange] : node->dependants)
            dependant->dependencies.erase(findEdge(dependant->dependencies, node.get()));
        node->dependants.clear();
        _discard(*node);
        for (const auto &[dependency, everyChange] : node->dependencies)
            dependency->dependants.erase(findEdge(dependency->dependants, node.get()));
        node->dependencies.clear();
        _nodes.erase(node->id);
    }
}

void ContainerCore::_checkThread() const
{
    if (QThread::currentThread() != _thread)
        throw StateError(u"The provider container was used outside its thread."_s);
}

void ContainerCore::_checkAlive() const
{
    _checkThread();
    if (_disposed)
        throw StateError(u"The provider container is disposed."_s);
}

ProviderNode *ContainerCore::_find(const ProviderId &id) const
{
    const auto found = _nodes.find(id);
    return found == _nodes.end() ? nullptr : found->second.get();
}

ProviderNode &ContainerCore::_nodeFor(const ProviderId &id)
{
    if (ProviderNode *existing = _find(id))
        return *existing;
    // Bindings replace whole providers only: an id with a key gets its element from its family.
    const auto binding = id.key ? _bindings.end() : _bindings.find(id.provider);
    std::unique_ptr<ProviderElement> element = binding != _bindings.end()
                                                   ? binding->second()
                                                   : id.provider->createElement(id.key ? &*id.key : nullptr);
    auto node = std::make_shared<ProviderNode>(*this, id, std::move(element), _nextSerial++);
    node->self = node;
    ProviderNode &created = *node;
    _nodes.emplace(id, std::move(node));
    return created;
}

ProviderElement &ContainerCore::read(const ProviderId &id)
{
    _checkAlive();
    ProviderNode &node = _nodeFor(id);
    _ensureFresh(node);
    // A value read without a watcher goes at the next flush unless someone starts watching it.
    if (node.id.provider->autoDispose() && node.listenerCount() == 0)
        _scheduleFlush();
    return *node.element;
}

ProviderElement &ContainerCore::watch(ProviderNode &watcher, const ProviderId &id, bool everyChange)
{
    _checkAlive();
    ProviderNode &dependency = _nodeFor(id);
    if (isBuilding(dependency))
        throw StateError(u"The providers watch each other in a circle at "_s + nameOf(*id.provider) + u"."_s);
    // The edges come before the build: if the dependency fails, the watcher is still linked to it
    // and is discarded once the dependency is invalidated.
    addEdge(watcher.dependencies, &dependency, everyChange);
    addEdge(dependency.dependants, &watcher, everyChange);
    _ensureFresh(dependency);
    return *dependency.element;
}

void ContainerCore::await(ProviderNode &watcher, std::shared_ptr<ProviderFutureBase> future)
{
    watcher.awaited.push_back(std::move(future));
}

void ContainerCore::onDispose(ProviderNode &node, std::function<void()> callback)
{
    node.disposals.push_back(std::move(callback));
}

bool ContainerCore::isBuilding(const ProviderNode &node) const
{
    return std::find(_buildStack.begin(), _buildStack.end(), &node) != _buildStack.end();
}

void ContainerCore::_ensureFresh(ProviderNode &node)
{
    if (node.status != ProviderNode::Status::fresh)
        _build(node);
    if (node.buildError)
        std::rethrow_exception(node.buildError);
}

void ContainerCore::_build(ProviderNode &node)
{
    if (isBuilding(node))
        throw StateError(u"The providers watch each other in a circle at "_s + nameOf(*node.id.provider) + u"."_s);
    const ProviderNode::Edges previous = std::exchange(node.dependencies, {});
    // The edges stay until the build is over, so what it watched is not disposed meanwhile;
    // whether they rebuild on every change is decided anew by this build's watches.
    for (const auto &[dependency, everyChange] : previous) {
        // Reset because addEdge only ever raises the flag: without this, an edge once true would
        // stay true after the body stopped asking for every change.
        if (const auto edge = findEdge(dependency->dependants, &node); edge != dependency->dependants.end())
            edge->second = false;
    }
    // Example: built at 1, discarded at 2, rebuilt at 3; a poster made at 1 no longer matches and
    // its closure is dropped.
    ++node.generation;
    node.buildError = nullptr;
    node.awaited.clear();
    _buildStack.push_back(&node);
    ProviderRef ref(weak_from_this(), node.self);
    try {
        node.element->build(ref, node);
    } catch (...) {
        // Stored rather than thrown, so the cleanup below runs for a failed build too;
        // _ensureFresh rethrows it for a reader, and _flush goes on with the other nodes.
        node.buildError = std::current_exception();
    }
    _buildStack.pop_back();
    node.awaited.clear();
    node.status = ProviderNode::Status::fresh;
    // Edges of the previous build that this one did not take again.
    for (const auto &[dependency, everyChange] : previous) {
        if (findEdge(node.dependencies, dependency) == node.dependencies.end())
            _detach(node, *dependency);
    }
    _markPending(node);
}

void ContainerCore::_detach(ProviderNode &watcher, ProviderNode &dependency)
{
    const auto edge = findEdge(dependency.dependants, &watcher);
    if (edge != dependency.dependants.end())
        dependency.dependants.erase(edge);
    _disposeIfUnwatched(dependency);
}

void ContainerCore::_disposeIfUnwatched(ProviderNode &node)
{
    if (node.id.provider->autoDispose() && node.listenerCount() == 0 && !isBuilding(node))
        _dispose(node);
}

void ContainerCore::_discard(ProviderNode &node)
{
    if (node.status != ProviderNode::Status::fresh)
        return;
    // Changed before the callbacks run, so an invalidation from one of them stops at the check
    // above instead of discarding twice.
    node.status = ProviderNode::Status::dirty;
    ++node.generation;
    const auto disposals = std::exchange(node.disposals, {});
    for (const auto &callback : disposals)
        callback();
    node.element->discard();
    node.buildError = nullptr;
}

// Watchers are discarded first, so their disposal callbacks still find this value in place. If D
// watches both B and C, which watch A, the second path to D finds it no longer fresh and stops.
void ContainerCore::_markDirty(ProviderNode &node)
{
    if (node.status != ProviderNode::Status::fresh)
        return;
    const ProviderNode::Edges dependants = node.dependants;
    for (const auto &[dependant, everyChange] : dependants)
        _markDirty(*dependant);
    _discard(node);
    // Without a subscription the node stays dirty until someone reads it or a subscribed value
    // needs it.
    if (!node.subscriptions.empty())
        _scheduleFlush();
}

void ContainerCore::_dispose(ProviderNode &node)
{
    // Erasing the map entry may drop the last share of the node, which is still used below.
    const std::shared_ptr<ProviderNode> keep = node.self.lock();
    _discard(node);
    const ProviderNode::Edges dependencies = std::exchange(node.dependencies, {});
    _nodes.erase(node.id);
    // Can cascade: if C watches B, B watches A, all are auto-disposed and nothing else watches
    // them, dropping C drops B and then A.
    for (const auto &[dependency, everyChange] : dependencies)
        _detach(node, *dependency);
}

// The node keeps its value and stays fresh; only watchers that asked for every change are
// discarded, together with their own watchers.
void ContainerCore::nodeChanged(ProviderNode &node)
{
    _markPending(node);
    const ProviderNode::Edges dependants = node.dependants;
    for (const auto &[dependant, everyChange] : dependants) {
        if (everyChange)
            _markDirty(*dependant);
    }
    _scheduleFlush();
}

void ContainerCore::changed(const ProviderId &id)
{
    _checkThread();
    if (_disposed)
        return;
    if (ProviderNode *node = _find(id))
        nodeChanged(*node);
}

void ContainerCore::_record(InvalidationAction action, std::string_view provider,
                            const std::optional<ProviderKey> &member)
{
    if (_recorder)
        _recorder({action, QString::fromLatin1(provider.data(), qsizetype(provider.size())), member});
}

void ContainerCore::invalidate(const ProviderId &id)
{
    _checkThread();
    if (_disposed)
        return;
    _record(InvalidationAction::invalidate, id.provider->name(), id.key);
    if (ProviderNode *node = _find(id))
        _markDirty(*node);
}

void ContainerCore::patch(const ProviderId &id, const std::function<bool(ProviderElement &)> &apply)
{
    patch({{id, apply}});
}

void ContainerCore::patch(const std::vector<Patch> &patches)
{
    _checkThread();
    if (_disposed)
        return;
    std::vector<ProviderNode *> patched;
    for (const auto &[id, apply] : patches) {
        _record(InvalidationAction::patch, id.provider->name(), id.key);
        ProviderNode *node = _find(id);
        if (!node)
            continue;
        // Without a fresh, successfully built value there is nothing to patch, so apply is not
        // called. If the node is not fresh, _markDirty changes nothing, as its next build starts
        // anew.
        if (node->status != ProviderNode::Status::fresh || node->buildError || !apply(*node->element)) {
            _markDirty(*node);
            continue;
        }
        // Watchers that only awaited the value still rebuild: they hold the replaced one.
        _markPending(*node);
        patched.push_back(node);
    }
    // A second pass, since only now is it known which nodes were patched. With A and B patched and
    // B watching A, B keeps its patched value, while an unpatched C watching B is discarded.
    for (ProviderNode *node : patched) {
        const ProviderNode::Edges dependants = node->dependants;
        for (const auto &[dependant, everyChange] : dependants)
            if (std::find(patched.begin(), patched.end(), dependant) == patched.end())
                _markDirty(*dependant);
    }
    _scheduleFlush();
}

void ContainerCore::invalidateAll(const ProviderBase &provider)
{
    _checkThread();
    if (_disposed)
        return;
    _record(InvalidationAction::invalidate, provider.name(), std::nullopt);
    // Collected first and held weakly, because _markDirty runs disposal callbacks that may change
    // the map or remove a member.
    std::vector<std::weak_ptr<ProviderNode>> members;
    for (const auto &[id, node] : _nodes) {
        if (id.provider == &provider)
            members.push_back(node);
    }
    for (const auto &member : members) {
        if (const auto node = member.lock())
            _markDirty(*node);
    }
}

void ContainerCore::bump(const ProviderBase &provider)
{
    _checkThread();
    if (_disposed)
        return;
    _record(InvalidationAction::bump, provider.name(), std::nullopt);
    // As a setter does: the counter is built first when nobody has read it yet.
    ProviderNode &node = _nodeFor(provider.id());
    _ensureFresh(node);
    if (node.element->bump())
        nodeChanged(node);
}

void ContainerCore::setRecorder(InvalidationRecorder recorder) { _recorder = std::move(recorder); }

quint64 ContainerCore::subscribe(const ProviderId &id, std::function<void()> callback)
{
    _checkAlive();
    ProviderNode &node = _nodeFor(id);
    try {
        _ensureFresh(node);
    } catch (...) {
        // A failed plain value: the subscription still sees the rebuilds that follow.
    }
    // Registered after the build, so the callback is not called for the value that was already
    // there, only for later changes.
    const quint64 subscription = _nextSubscription++;
    _subscriptions[subscription] = {&node, std::move(callback), false};
    node.subscriptions.push_back(subscription);
    return subscription;
}

void ContainerCore::unsubscribe(quint64 subscription)
{
    if (_disposed)
        return;
    const auto found = _subscriptions.find(subscription);
    if (found == _subscriptions.end())
        return;
    ProviderNode &node = *found->second.node;
    _subscriptions.erase(found);
    node.subscriptions.erase(std::find(node.subscriptions.begin(), node.subscriptions.end(), subscription));
    _disposeIfUnwatched(node);
}

// Queues a subscription once however often its value changes before the flush: three changes in a
// row lead to one callback.
void ContainerCore::_markPending(ProviderNode &node)
{
    for (const quint64 id : node.subscriptions) {
        Subscription &subscription = _subscriptions.at(id);
        if (!subscription.pending) {
            subscription.pending = true;
            _pending.push_back(id);
        }
    }
    if (!node.subscriptions.empty())
        _scheduleFlush();
}

// The mailbox is shared, so a poster that outlives the core can still lock it and see that it is
// closed. Capturing the generation now ties the poster to the current build.
ProviderPoster ContainerCore::posterFor(ProviderNode &node)
{
    return ProviderPoster([mailbox = _mailbox, weakNode = node.self, generation = node.generation,
                           core = this](std::function<void()> apply) {
        const std::lock_guard lock(mailbox->mutex);
        if (!mailbox->context)
            return;
        // The context belongs to the core, so the core lives while this runs.
        QMetaObject::invokeMethod(
            mailbox->context,
            [core, weakNode, generation, apply = std::move(apply)] {
                // Checked on arrival, not when posting, because the node may be rebuilt, discarded
                // or disposed while the closure waits in the event queue.
                const auto node = weakNode.lock();
                if (!node || node->generation != generation || core->_disposed)
                    return;
                const auto keepAlive = core->shared_from_this();
                apply();
                core->nodeChanged(*node);
            },
            Qt::QueuedConnection);
    });
}

// Counts only futures still open: with three awaited and one settled, remaining starts at 2 and
// the second callback starts the work. With none open it starts at once.
void ContainerCore::runWhenAwaitedSettled(ProviderNode &node, std::function<std::function<void()>()> work)
{
    auto gate = std::make_shared<Gate>();
    gate->node = node.self;
    gate->generation = node.generation;
    gate->work = std::move(work);
    const auto dispatch = [this](const std::shared_ptr<Gate> &ready) {
        // The node may have been rebuilt while the futures were open; the work then belongs to an
        // older build and is not started.
        const auto target = ready->node.lock();
        if (_disposed || !target || target->generation != ready->generation)
            return;
        // The poster is made here rather than in the job, so the node's generation is read before
        // the pool takes over.
        _pool.start([work = std::move(ready->work), poster = posterFor(*target)] { poster(work()); });
    };
    std::vector<std::shared_ptr<ProviderFutureBase>> waiting;
    for (const auto &future : node.awaited) {
        if (!future->isSettled())
            waiting.push_back(future);
    }
    gate->remaining = waiting.size();
    if (waiting.empty()) {
        dispatch(gate);
        return;
    }
    for (const auto &future : waiting) {
        future->whenSettled([gate, dispatch] {
            if (--gate->remaining == 0)
                dispatch(gate);
        });
    }
}

// One queued flush serves all changes made until it runs, which happens after the current code
// returns to the event loop.
void ContainerCore::_scheduleFlush()
{
    if (_flushScheduled || _disposed)
        return;
    _flushScheduled = true;
    QMetaObject::invokeMethod(&_context, [this] { _flush(); }, Qt::QueuedConnection);
}

// The longest path down to a value that watches nothing. If B watches A, and C watches A and B,
// the depths are 0, 1 and 2. The map spares a second walk of shared dependencies.
int ContainerCore::_depth(ProviderNode &node, std::map<ProviderNode *, int> &depths)
{
    if (const auto known = depths.find(&node); known != depths.end())
        return known->second;
    int depth = 0;
    for (const auto &[dependency, everyChange] : node.dependencies)
        depth = std::max(depth, _depth(*dependency, depths) + 1);
    depths[&node] = depth;
    return depth;
}

// Rebuilds what a subscription waits for, dependencies first so that each value is built
// once, then tells the subscriptions, then drops the auto-disposed values nobody watches.
void ContainerCore::_flush()
{
    // Cleared first, so that changes made by a build or a listener below can queue another flush.
    _flushScheduled = false;
    if (_disposed)
        return;
    // A listener may end the container; the core stays until the flush is over.
    const auto keepAlive = shared_from_this();
    std::vector<ProviderNode *> dirty;
    std::vector<ProviderNode *> open;
    // Starts from the subscribed dirty nodes and follows their dirty dependencies; other dirty
    // nodes are left for a later read.
    for (const auto &[id, node] : _nodes) {
        if (node->status == ProviderNode::Status::dirty && !node->subscriptions.empty())
            open.push_back(node.get());
    }
    while (!open.empty()) {
        ProviderNode *node = open.back();
        open.pop_back();
        if (std::find(dirty.begin(), dirty.end(), node) != dirty.end())
            continue;
        dirty.push_back(node);
        for (const auto &[dependency, everyChange] : node->dependencies) {
            if (dependency->status == ProviderNode::Status::dirty)
                open.push_back(dependency);
        }
    }
    std::map<ProviderNode *, int> depths;
    std::vector<std::tuple<int, quint64, std::weak_ptr<ProviderNode>>> order;
    for (ProviderNode *node : dirty)
        order.emplace_back(_depth(*node, depths), node->serial, node->self);
    std::sort(order.begin(), order.end(), [](const auto &left, const auto &right) {
        return std::tie(std::get<0>(left), std::get<1>(left)) < std::tie(std::get<0>(right), std::get<1>(right));
    });
    for (const auto &[depth, serial, weakNode] : order) {
        const auto node = weakNode.lock();
        // An earlier build in this loop may have built the node through a watch, or dropped it
        // altogether. _build is called directly so that a failure is stored, not thrown.
        if (node && node->status == ProviderNode::Status::dirty)
            _build(*node);
    }

    // Callbacks come after the rebuilds, so listeners read renewed values; ids queued by a
    // callback go into the new list and wait for the next flush.
    const std::vector<quint64> pending = std::exchange(_pending, {});
    for (const quint64 id : pending) {
        const auto subscription = _subscriptions.find(id);
        if (subscription == _subscriptions.end() || !subscription->second.pending)
            continue;
        subscription->second.pending = false;
        // A copy, because a listener may unsubscribe itself, which destroys the stored function
        // while it runs.
        const std::function<void()> callback = subscription->second.callback;
        callback();
        if (_disposed)
            return;
    }

    std::vector<std::weak_ptr<ProviderNode>> unwatched;
    for (const auto &[id, node] : _nodes) {
        if (node->id.provider->autoDispose() && node->listenerCount() == 0)
            unwatched.push_back(node);
    }
    for (const auto &weakNode : unwatched) {
        // Checked again: disposing one node can take others with it, and its callbacks may have
        // changed who listens.
        if (const auto node = weakNode.lock(); node && node->listenerCount() == 0)
            _dispose(*node);
    }
}

} // namespace orvel::detail
