#pragma once

#include <QString>
#include <optional>

namespace orvel {

// Which file a path names, whatever its name: two looks at one path that give equal
// identities saw the same file.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &other) const = default;
};

// The identity of the file at `path`; nothing when no file is there, and always nothing
// where the file system cannot tell (Windows, where a file held open is not deleted).
std::optional<FileIdentity> fileIdentity(const QString &path);

} // namespace orvel
