/*
 * Reads the device, the accounts and the restore generation of a database into one value, which
 * can be checked against a restore receipt or hashed. A restore compares such values taken at
 * different moments to notice that the database has changed in between.
 */
#include "services/editor_transition/editor_transition_binding.h"

#include "core/database/handle/app_database.h"
#include "core/database/restore/database_restore_receipt.h"
#include "core/errors/errors.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace orvel {

EditorTransitionBinding::EditorTransitionBinding(QString deviceId, std::optional<QString> accountId,
                                                 std::optional<QString> localBindingAccountId,
                                                 qint64 databaseGeneration)
    : _deviceId(std::move(deviceId)), _accountId(std::move(accountId)),
      _localBindingAccountId(std::move(localBindingAccountId)), _databaseGeneration(databaseGeneration)
{
}

// All four parts must agree, and an absent account matches only an absent one. The same device and
// accounts at generation 4 do not match a receipt for generation 5.
bool EditorTransitionBinding::matches(const DatabaseRestoreReceipt &receipt) const
{
    return _deviceId == receipt.deviceId && _accountId == receipt.accountId
        && _localBindingAccountId == receipt.bindingAccountId && _databaseGeneration == receipt.generation;
}

size_t qHash(const EditorTransitionBinding &binding, size_t seed)
{
    // Absent text hashes to 0 and present text to its own hash plus one. A collision between them
    // costs only time, because hash containers settle it by equality.
    const auto optional = [](const std::optional<QString> &text) { return text ? qHash(*text) + 1 : 0; };
    return qHashMulti(seed, binding.deviceId(), optional(binding.accountId()),
                      optional(binding.localBindingAccountId()), binding.databaseGeneration());
}

EditorTransitionBinding readEditorTransitionBinding(AppDatabase &database)
{
    // Both queries and the generation are read inside one exclusive call, so that the parts
    // describe the same database.
    return database.exclusive([&](SqlConnection &connection) {
        const auto metadata =
            connection.query(u"SELECT device_id, account_id FROM sync_metadata WHERE id = 1"_s);
        // Without this row there is no device to bind to, so its absence is an error and not an
        // empty binding.
        if (metadata.size() != 1)
            throw StateError(u"sync_metadata has no row 1."_s);
        const auto setting = connection.query(u"SELECT value FROM app_settings WHERE key = ?"_s,
                                              {u"orvel_cloud_sync_local_binding_account_id"_s});
        // Stays empty when the setting has no row, which is a valid state, unlike missing
        // metadata.
        std::optional<QString> bindingAccount;
        if (!setting.empty())
            bindingAccount = setting.front().optionalText(u"value"_s);
        return EditorTransitionBinding(metadata.front().text(u"device_id"_s),
                                       metadata.front().optionalText(u"account_id"_s), bindingAccount,
                                       database.restoreGeneration());
    });
}

} // namespace orvel
