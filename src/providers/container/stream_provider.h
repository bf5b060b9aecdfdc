#pragma once

#include "providers/container/async_value.h"
#include "providers/container/element_provider.h"
#include "providers/container/provider_element.h"
#include "providers/container/provider_ref.h"

#include <exception>
#include <functional>
#include <memory>

namespace orvel {

// Where a stream provider's source puts its values; safe to use from any thread. Values
// of a build that was discarded meanwhile are dropped.
template <class T>
class StreamSink {
public:
    StreamSink(ProviderPoster poster, AsyncValue<T> *latest) : _poster(std::move(poster)), _latest(latest) {}

    void add(T value) const
    {
        _poster([latest = _latest, value = AsyncValue<T>::data(std::move(value))] { *latest = value; });
    }
    void addError(std::exception_ptr error) const
    {
        _poster([latest = _latest, error = AsyncValue<T>::failure(std::move(error))] { *latest = error; });
    }

private:
    ProviderPoster _poster;
    AsyncValue<T> *_latest;
};

namespace detail {

template <class T>
class StreamElement final : public ProviderElement {
public:
    using Body = std::function<void(ProviderRef &, StreamSink<T>)>;

    explicit StreamElement(Body body) : _body(std::move(body)) {}

    void build(ProviderRef &ref, ProviderElementHost &host) override
    {
        _latest = AsyncValue<T>();
        _body(ref, StreamSink<T>(host.poster(), &_latest));
    }
    void discard() override { _latest = AsyncValue<T>(); }
    const AsyncValue<T> &value() const { return _latest; }

private:
    Body _body;
    AsyncValue<T> _latest;
};

} // namespace detail

// The latest value of a stream: loading until the first one. The body starts the source,
// hands it the sink and registers a disposal callback that stops it.
template <class T>
class StreamProvider final : public detail::ElementProvider<detail::StreamElement<T>, ProviderKind::stream> {
public:
    using Value = AsyncValue<T>;
    using detail::ElementProvider<detail::StreamElement<T>, ProviderKind::stream>::ElementProvider;
};

} // namespace orvel
