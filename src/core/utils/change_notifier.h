#pragma once

#include <functional>
#include <map>
#include <utility>

namespace orvel {

// An object that tells its listeners that it changed. Used on one thread, the one that
// created it; once disposed it tells nobody.
class ChangeNotifier {
public:
    ChangeNotifier() = default;
    virtual ~ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier &) = delete;
    ChangeNotifier &operator=(const ChangeNotifier &) = delete;

    int addListener(std::function<void()> listener)
    {
        _listeners.emplace(_nextListener, std::move(listener));
        return _nextListener++;
    }
    void removeListener(int listener) { _listeners.erase(listener); }

    virtual void dispose()
    {
        _disposed = true;
        _listeners.clear();
    }
    bool isDisposed() const { return _disposed; }

protected:
    // A listener removed by an earlier one in the same round (its owner gone) is not called.
    void notifyListeners()
    {
        const auto listeners = _listeners;
        for (const auto &[id, listener] : listeners) {
            if (_listeners.contains(id))
                listener();
        }
    }

private:
    std::map<int, std::function<void()>> _listeners;
    int _nextListener = 1;
    bool _disposed = false;
};

} // namespace orvel
