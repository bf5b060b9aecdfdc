#pragma once

#include <QString>
#include <optional>

namespace orvel {

// What a committed restore left in place, read back after the re-binding.
struct DatabaseRestoreReceipt {
    QString deviceId;
    std::optional<QString> accountId;
    std::optional<QString> bindingAccountId;
    qint64 generation = 0;

    bool operator==(const DatabaseRestoreReceipt &) const = default;
};

} // namespace orvel
