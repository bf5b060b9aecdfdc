#pragma once

#include "core/utils/state_controller.h"

namespace orvel {

// Whether acting on an open document from a recovery dialog is still safe. The host clears
// it when the document, its layout or its recovery state changes, when it closes or moves
// to another document, and while editors are frozen for a database replacement; the dialogs
// then let the user read what is shown but act on nothing.
class CreatorRecoveryAvailability : public StateController<bool> {
public:
    explicit CreatorRecoveryAvailability(bool available = true) : StateController<bool>(available) {}

    bool available() const { return state(); }
    void set(bool available) { setState(available); }
};

} // namespace orvel
