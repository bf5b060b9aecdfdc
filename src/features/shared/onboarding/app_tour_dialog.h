#pragma once

#include <QWidget>
#include <functional>

class QDialog;

namespace orvel {

// Records "tour_started" and opens the three-page first-run tour over the window of `context`;
// neither Escape nor the window's close ends it. Once it has closed it records
// "tour_completed" when the user went through its last page ("Orvel’i kullan") and
// "tour_skipped" otherwise, then calls `finished`. The third page presents Orvel Sync when
// `syncEnabled`, else the data kept on this device. Returns the dialog, which deletes itself.
QDialog *showOrvelAppTour(QWidget *context, bool syncEnabled, std::function<void()> finished = {});

} // namespace orvel
