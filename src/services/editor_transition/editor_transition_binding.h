#pragma once

#include <QString>
#include <optional>

namespace orvel {

class AppDatabase;
struct DatabaseRestoreReceipt;

// What the open editors are bound to: the installation's device and account, the local
// binding account and the database file's restore generation. Two bindings are one only
// when all four agree.
class EditorTransitionBinding {
public:
    EditorTransitionBinding(QString deviceId, std::optional<QString> accountId,
                            std::optional<QString> localBindingAccountId, qint64 databaseGeneration);

    const QString &deviceId() const { return _deviceId; }
    const std::optional<QString> &accountId() const { return _accountId; }
    const std::optional<QString> &localBindingAccountId() const { return _localBindingAccountId; }
    qint64 databaseGeneration() const { return _databaseGeneration; }

    // The installation a committed restore reported.
    bool matches(const DatabaseRestoreReceipt &receipt) const;

    bool operator==(const EditorTransitionBinding &) const = default;

private:
    QString _deviceId;
    std::optional<QString> _accountId;
    std::optional<QString> _localBindingAccountId;
    qint64 _databaseGeneration;
};

size_t qHash(const EditorTransitionBinding &binding, size_t seed = 0);

// Reads the binding inside the database's exclusive section; fails unless sync_metadata has
// its row 1.
EditorTransitionBinding readEditorTransitionBinding(AppDatabase &database);

} // namespace orvel
