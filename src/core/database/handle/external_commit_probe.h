#pragma once

#include <QtGlobal>
#include <optional>

namespace orvel {

class AppDatabase;
class SqlConnection;

// Tells whether another process has committed to the database since the last look: the widget
// entry points and a second window share the file. It asks SQLite's "PRAGMA data_version" on
// the writer connection the handle keeps; a connection's own commits leave its version as it
// is, so the writes of this process do not count. A writer opened again (after a restore)
// counts as a change. One caller at a time; any thread.
class ExternalCommitProbe {
public:
    explicit ExternalCommitProbe(AppDatabase &database);

    // The first look only takes the version to compare with, and answers false.
    bool changedSinceLastLook();

private:
    struct Seen {
        const SqlConnection *connection;
        qint64 version;
        bool operator==(const Seen &other) const = default;
    };

    AppDatabase &_database;
    std::optional<Seen> _seen;
};

} // namespace orvel
