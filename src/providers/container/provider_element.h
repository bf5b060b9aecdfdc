#pragma once

#include <functional>
#include <memory>

namespace orvel {

class ProviderFutureBase;
class ProviderRef;

// Hands closures to the container's thread for one build of a value: a closure posted after
// the value was rebuilt or discarded is dropped. Safe to call from any thread.
class ProviderPoster {
public:
    using Post = std::function<void(std::function<void()>)>;

    explicit ProviderPoster(Post post) : _post(std::move(post)) {}
    // Runs `apply` on the container's thread and then tells the watchers that the value changed.
    void operator()(std::function<void()> apply) const { _post(std::move(apply)); }

private:
    Post _post;
};

// What the container offers the value holder of one provider.
class ProviderElementHost {
public:
    virtual ~ProviderElementHost() = default;

    // The value changed in place (a new state, a notification): watchers rebuild.
    virtual void valueChanged() = 0;
    // A poster for the build in progress.
    virtual ProviderPoster poster() = 0;
    // Runs `work` off the container's thread once every future the body awaited has settled;
    // the closure `work` returns runs on the container's thread, as the poster runs it.
    virtual void runWhenAwaitedSettled(std::function<std::function<void()>()> work) = 0;
};

// The holder of one provider's value inside a container; one per provider or family member.
class ProviderElement {
public:
    virtual ~ProviderElement() = default;

    // Builds the value; may throw what the body throws.
    virtual void build(ProviderRef &ref, ProviderElementHost &host) = 0;
    // Drops the value (the container has run the disposal callbacks before).
    virtual void discard() = 0;
    // Adds one to an integer state; false for every other kind.
    virtual bool bump() { return false; }
};

} // namespace orvel
