#pragma once

#include <QString>

// The channel between the program and its primary window, and the methods both ends speak;
// none of them carries arguments.
namespace orvel::window_lifecycle {

inline QString channelName() { return QStringLiteral("orvel/window_lifecycle"); }

// Window to program: the user asked to close the window; it stays open until answered.
inline QString requestClose() { return QStringLiteral("requestClose"); }
// Program to window: everything is saved, close now.
inline QString closeReady() { return QStringLiteral("closeReady"); }
// Program to window: the close was refused or failed, stay open.
inline QString cancelClose() { return QStringLiteral("cancelClose"); }
// Program to window: bring the window to the front.
inline QString activatePrimary() { return QStringLiteral("activatePrimary"); }

} // namespace orvel::window_lifecycle
