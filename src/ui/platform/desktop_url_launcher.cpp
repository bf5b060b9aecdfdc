/*
 * Passes the address to QDesktopServices and returns its answer unchanged.
 */
#include "ui/platform/desktop_url_launcher.h"

#include <QDesktopServices>

namespace orvel {

bool DesktopUrlLauncher::open(const QUrl &address) { return QDesktopServices::openUrl(address); }

} // namespace orvel
