#pragma once

#include <QString>
#include <optional>

namespace orvel {

// The binding every notes operation names: which store made it, on which generation of
// the database and for which sync account. It holds no resource.
struct NotesStoreSession {
    quint64 storeIdentity = 0; // the store object that bound it; never reused in the process
    qint64 databaseGeneration = 0;
    std::optional<QString> accountId; // none without a sync account

    bool operator==(const NotesStoreSession &other) const = default;
};

} // namespace orvel
