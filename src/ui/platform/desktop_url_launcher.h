#pragma once

#include "core/platform/url_launcher.h"

namespace orvel {

// Opens addresses with the desktop's default handler for their scheme.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool open(const QUrl &address) override;
};

} // namespace orvel
