#pragma once

#include "core/utils/change_notifier.h"

#include <utility>

namespace orvel {

// A controller that publishes one state: listeners hear every change. Used on one thread,
// the one that created it; once disposed it keeps its last state and tells nobody.
template <class S>
class StateController : public ChangeNotifier {
public:
    using State = S;

    const S &state() const { return _state; }

protected:
    explicit StateController(S initial) : _state(std::move(initial)) {}

    // Tells the listeners only when the state really changed.
    void setState(S next)
    {
        if (next == _state)
            return;
        _state = std::move(next);
        notifyListeners();
    }

private:
    S _state;
};

} // namespace orvel
