#pragma once

#include <QWidget>

namespace orvel {

class ProviderContainer;

// Shows the timer row the focus timer could not restore and lets the user try again, remove the
// protected row, or keep it; the outcome is reported on `page`'s snack bar.
void showActiveTimerRecoveryDialog(QWidget *page, const ProviderContainer &container);

} // namespace orvel
