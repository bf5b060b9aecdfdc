#pragma once

#include "domain/models/focus/focus_navigation_target.h"

#include <functional>

namespace orvel {

// What the focus page's panels call when the user opens one of their targets; the page's host
// decides what opens (and ignores a target it cannot find).
using FocusOpenTarget = std::function<void(const FocusNavigationTarget &target)>;

} // namespace orvel
