#pragma once

#include <QString>

namespace orvel {

// The folder the installer is downloaded into: "orvel-updates-" and a random suffix in the
// system's temporary directory, made by this process for the user alone (0700) and kept for
// the rest of the run, so a finished download is found again by a later attempt. A name of
// its own: the temporary directory is every user's on Linux, and a folder of a fixed name
// there could be taken first by anyone, or left open by an earlier run. Before each use it
// must still be a folder of the user's with that mode, not a link; one that is not any more
// is left alone for a new one. Fails with UpdateFailureCode::disk when no folder can be made.
QString updateDownloadDirectory();

} // namespace orvel
