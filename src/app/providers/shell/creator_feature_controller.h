#pragma once

#include "core/utils/state_controller.h"

#include <QObject>

namespace orvel {

class AppDatabase;

// The stored switch: on unless "orvel_creator_enabled" holds "0" (a missing row means on).
bool readCreatorEnabled(AppDatabase &database);

// Whether the creator workspace is switched on: false until the stored switch
// "orvel_creator_enabled" has been read at the next turn of the event loop, then on unless
// it holds "0" (a missing row means on). A change made before the read finishes wins.
// Used on the thread that created it.
class CreatorFeatureController : public StateController<bool> {
public:
    explicit CreatorFeatureController(AppDatabase &database);

    // Shows the new value at once, then stores it.
    void setEnabled(bool enabled);

private:
    void _load();

    AppDatabase &_database;
    int _writes = 0;
    QObject _context; // the pending read goes with the controller
};

} // namespace orvel
