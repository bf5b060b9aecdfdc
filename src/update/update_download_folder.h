#pragma once

#include <QString>

namespace orvel {

// "orvel-updates" in the system's temporary directory, which on Linux every user shares: made
// for the user alone (0700) when missing. One that exists must be a folder of the user's with
// that mode, not a link: another user could otherwise put files in it or swap the ones there.
// Anything else fails with UpdateFailureCode::disk and nothing is downloaded.
QString updateDownloadDirectory();

} // namespace orvel
