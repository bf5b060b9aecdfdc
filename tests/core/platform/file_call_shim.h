#pragma once

#include <QString>
#include <QStringList>
#include <cerrno>

namespace orvel::testing {

// Test seams at the C library's file calls (Linux only: the test executable defines
// rename, renameat, renameat2 and fsync itself and passes them on to the C library).
// Inert unless one of the objects below is alive.
inline constexpr bool kFileCallShimAvailable =
#ifdef __linux__
    true;
#else
    false;
#endif

// While alive, every rename whose source path contains `sourceContains` fails with
// `error` (EXDEV: what a move across file systems meets), as rename(2) would.
class RenameFailure {
public:
    explicit RenameFailure(const QString &sourceContains, int error = EXDEV);
    ~RenameFailure();
    RenameFailure(const RenameFailure &) = delete;
    RenameFailure &operator=(const RenameFailure &) = delete;
};

// While alive, records the path of every file fsync(2) is called on.
class SyncRecorder {
public:
    SyncRecorder();
    ~SyncRecorder();
    SyncRecorder(const SyncRecorder &) = delete;
    SyncRecorder &operator=(const SyncRecorder &) = delete;

    // Canonical paths, in call order.
    QStringList syncedFiles() const;
};

} // namespace orvel::testing
