#pragma once

#include <QString>

namespace orvel {

// The shortest decimal form with a point, as style values are shown: 1.5 stays 1.5, 2
// becomes 2.0.
QString decimalText(double value);

} // namespace orvel
