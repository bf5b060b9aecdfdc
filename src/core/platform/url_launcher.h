#pragma once

#include <QUrl>

namespace orvel {

// The system's facility for opening an address outside the program: the browser for web
// addresses, the mail application for mail addresses.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // Whether the system took the address.
    virtual bool open(const QUrl &address) = 0;
};

} // namespace orvel
