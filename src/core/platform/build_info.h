#pragma once

#include <QString>

namespace orvel {

// The version text of this build, as the program reports it: "v<version>+<build number>",
// both set in the top CMakeLists.txt.
QString buildVersionText();

} // namespace orvel
