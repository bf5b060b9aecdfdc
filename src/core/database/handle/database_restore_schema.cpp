#include "core/database/handle/database_restorer.h"

#include "core/database/files/database_files.h"
#include "core/database/files/schema_objects.h"
#include "core/database/sqlite/sql_quoting.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/platform/file_system_error.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace orvel {

// A backup could carry a trigger or a view of its own that the program would then run on its
// every write; only a file whose objects are the ones this program makes is taken in. The
// check runs on a copy: a backup of this version as it is, so that not even the open-time
// repairs hide a changed object, an older one once it has climbed the program's own ladder.
// A trigger that the program writes from a table's own columns may also match what it writes
// for this file's columns.
void DatabaseRestorer::requireProgramSchema(const QString &incomingPath)
{
    const QString referencePath = incomingPath + u".schema-reference"_s;
    const QString copyPath = incomingPath + u".schema-check"_s;
    const auto objectsOf = [&](const ConnectionPtr &connection, const QString &path,
                               const std::function<void(SqlConnection &)> &derive = {}) {
        SchemaObjects objects;
        SchemaObjects derived;
        _state.runWithOwnedClose(
            [&] {
                objects = readSchemaObjects(*connection);
                if (derive) {
                    // Without its triggers, the file gets only those the program writes for it.
                    SqlTransaction transaction(*connection);
                    for (const SqlRow &trigger :
                         connection->query(u"SELECT name FROM sqlite_master WHERE type = 'trigger'"_s))
                        connection->execute(u"DROP TRIGGER "_s + quoteSqlIdentifier(trigger.text(u"name"_s)));
                    derive(*connection);
                    derived = readSchemaObjects(*connection);
                }
            },
            connection, path, DatabaseHandleRole::verifier);
        return std::pair(objects, derived);
    };
    const auto cleanUp = [&] {
        deleteDatabaseFilesQuietly(referencePath);
        deleteDatabaseFilesQuietly(copyPath);
    };
    QStringList differences;
    try {
        deleteDatabaseFiles(referencePath);
        deleteDatabaseFiles(copyPath);
        SchemaObjects expected = objectsOf(_state.openAtPath(referencePath), referencePath).first;
        QFile incoming(incomingPath);
        if (!incoming.copy(copyPath))
            throw FileSystemError(u"Cannot copy file to '%1'"_s.arg(copyPath), incomingPath, int(incoming.error()),
                                  incoming.errorString());
        ConnectionPtr copy =
            SqlDatabaseFactory::open(copyPath, AppDatabaseState::connectionOptions(SqlOpenMode::readWrite, false));
        if (copy->userVersion() != _state.schema.version) {
            _state.runWithOwnedClose([] {}, copy, copyPath, DatabaseHandleRole::verifier);
            copy = _state.openAtPath(copyPath);
        }
        const auto [found, derived] = objectsOf(copy, copyPath, _state.schema.onDeriveObjects);
        for (const auto &[key, definition] : derived) {
            const auto own = found.find(key);
            if (key.startsWith(u"trigger "_s) && expected.contains(key) && own != found.end()
                && own->second == definition)
                expected[key] = definition;
        }
        for (const QString &legacy : _state.schema.legacyObjects) {
            if (found.contains(legacy) && !expected.contains(legacy))
                expected[legacy] = found.at(legacy);
        }
        differences = schemaDifferences(expected, found);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    if (!differences.isEmpty())
        throw StateError(u"Yedek dosyasının şeması bu Orvel sürümünün şemasıyla eşleşmiyor."_s);
}

} // namespace orvel
