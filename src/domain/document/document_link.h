#pragma once

#include <QString>

namespace orvel {

// Whether a text may be stored as a document link: printable ASCII without a backslash
// or user information, well-formed percent escapes of no control character, and an
// "http" or "https" link with a host and a valid port, or a "mailto" link with an
// address.
bool isSafeDocumentLink(const QString &link);

} // namespace orvel
