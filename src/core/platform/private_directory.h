#pragma once

#include <QString>

namespace orvel {

// Makes sure the folder `path` exists. A folder this creates is readable by the user alone
// (0700): the database, its copies and the logs are nobody else's to read. Missing parents
// are made as usual; a folder that exists already keeps its permissions, since the user
// may have named it and set them. Throws FileSystemError when the folder cannot be made.
void ensurePrivateDirectory(const QString &path);

} // namespace orvel
