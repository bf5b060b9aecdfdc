#pragma once

#include <QString>

namespace orvel {

// What the core needs of the running application.
class AppRuntime {
public:
    // The application's data directory: ORVEL_DATA_DIR when it is set and not blank
    // after trimming, else the platform's application data location. Created with
    // all missing parents. Throws when the lookup or the creation fails.
    static QString supportDirectory();
};

} // namespace orvel
