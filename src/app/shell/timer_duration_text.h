#pragma once

#include <QString>
#include <chrono>

namespace orvel {

// The running timer's elapsed time as the dock shows it: minutes and seconds with two digits
// below one hour ("05:09"), hours without a leading zero from one hour on ("1:05:09").
QString formatTimerDuration(std::chrono::microseconds duration);

} // namespace orvel
