// One device of the tests of devices kept equal through faults, in a process of its own so it
// can be killed at any point:
//   orvel_sync_client <data dir> <server url> <certificate file> <e-mail> <label> <later> edit <seed> <count>
//   orvel_sync_client <data dir> <server url> <certificate file> <e-mail> <label> <later> sync <runs>
// It signs in as this installation's device and builds the sync stack as the program does, with
// its clock <later> seconds ahead: a process started again after a crash comes later, when
// the claims of the killed push have run out.
// "edit" makes <count> random edits through the stores (tasks, recurring tasks, categories,
// routines and their completions, time entries, budget entries), each followed now and then by a sync
// run, and appends one line per committed edit to "edits.tsv" in the data directory:
//   <marker> TAB <entity type> TAB <action> TAB <sync id>
// A kill can fall between an edit's commit and its line. A rename or a delete only excuses
// rows from the test's checks, so its line is written before the edit: a line without its edit
// excuses a row for nothing, while a delete without its line would count its tree as lost.
// "sync" lets failed entries, and those a killed push left claimed, retry at once and runs
// <runs> syncs one after another. A failed run is written to standard output and does not end
// the process; the exit code is 0 when the last run succeeded.
#include "data/repositories/sqlite_budget_entry_repository.h"
#include "data/repositories/sqlite_category_repository.h"
#include "data/repositories/sqlite_routine_repository.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"
#include "data/repositories/sqlite_task_repository.h"
#include "support/sync_server/sync_client_stack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <iostream>

using namespace orvel;
using orvel::testing::SyncClientStack;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"parola-uzun-12"_s;

// Runs one sync and tells how it went on standard output.
bool syncOnce(SyncClientStack &client)
{
    try {
        client.coordinator->syncOnce();
        std::cout << "sync-ok" << std::endl;
        return true;
    } catch (const OrvelError &error) {
        std::cout << "sync-failed " << error.message().toStdString() << std::endl;
    } catch (const std::exception &error) {
        std::cout << "sync-failed " << error.what() << std::endl;
    }
    return false;
}

class Editor {
public:
    Editor(AppDatabase &database, const QString &directory, QString label, quint32 seed)
        : _database(database), _journal(QDir(directory).filePath(u"edits.tsv"_s)), _label(std::move(label)),
          _random(seed), _seed(seed), _tasks(database), _categories(database), _routines(database),
          _budget(database), _recurrences(database)
    {
        _journal.open(QIODevice::Append | QIODevice::Text);
    }

    void edit(int index)
    {
        const QString marker = _label + u'-' + QString::number(_seed) + u'-' + QString::number(index);
        const Instant now = Instant::now();
        const int pick = int(_random.bounded(100));
        if (pick < 30) {
            const Task task = _tasks.create(Task(TaskFields{.title = marker, .createdAt = now, .updatedAt = now}));
            record(marker, u"tasks"_s, u"create"_s, syncIdOf(u"tasks"_s, *task.id()));
        } else if (pick < 45) {
            if (const std::optional<qint64> id = anyRow(u"tasks"_s)) {
                const std::optional<Task> opened = _tasks.findById(*id);
                record(marker, u"tasks"_s, u"rename"_s, syncIdOf(u"tasks"_s, *id));
                _tasks.update(opened->copyWith({.title = marker}), *opened);
            }
        } else if (pick < 52) {
            if (const std::optional<qint64> id = anyRow(u"tasks"_s, u"status = 'active'"_s)) {
                _tasks.setStatus(*id, TaskStatus::completed);
                record(marker, u"tasks"_s, u"complete"_s, syncIdOf(u"tasks"_s, *id));
            }
        } else if (pick < 56) {
            if (const std::optional<qint64> id = anyRow(u"tasks"_s, u"parent_id IS NULL"_s)) {
                record(marker, u"tasks"_s, u"delete"_s, syncIdOf(u"tasks"_s, *id));
                _tasks.deleteTree(*id);
            }
        } else if (pick < 66) {
            const Category category = _categories.create(Category(CategoryFields{.name = marker, .createdAt = now}));
            record(marker, u"categories"_s, u"create"_s, syncIdOf(u"categories"_s, *category.id()));
        } else if (pick < 74) {
            const Routine routine = _routines.create(Routine(RoutineFields{.title = marker, .createdAt = now}));
            record(marker, u"routines"_s, u"create"_s, syncIdOf(u"routines"_s, *routine.id()));
        } else if (pick < 82) {
            if (const std::optional<qint64> id = anyRow(u"routines"_s)) {
                _routines.incrementCompletion(*id, now);
                record(marker, u"routines"_s, u"complete"_s, syncIdOf(u"routines"_s, *id));
            }
        } else if (pick < 91) {
            const BudgetEntry entry = _budget.create(BudgetEntry(BudgetEntryFields{
                .title = marker, .amountMinor = qint64(_random.bounded(100000)), .category = u"Market"_s,
                .entryDate = Instant::local(2026, 12, 1 + int(_random.bounded(28))), .createdAt = now}));
            record(marker, u"budget_entries"_s, u"create"_s, syncIdOf(u"budget_entries"_s, *entry.id()));
        } else if (pick < 94) {
            const Task first = _recurrences.createSeries(
                RecurrenceSchedule(Instant::local(2026, 12, 1 + int(_random.bounded(20))), RecurrenceFrequency::daily, 1),
                TaskRecurrenceTemplate(TaskRecurrenceTemplateFields{.title = marker}));
            record(marker, u"tasks"_s, u"create"_s, syncIdOf(u"tasks"_s, *first.id()));
        } else if (pick < 96) {
            if (const std::optional<qint64> id =
                    anyRow(u"tasks"_s, u"recurrence_series_id IS NOT NULL AND status = 'active'"_s)) {
                _recurrences.completeOccurrence(*id);
                record(marker, u"tasks"_s, u"complete"_s, syncIdOf(u"tasks"_s, *id));
            }
        } else if (const std::optional<qint64> id = anyRow(u"tasks"_s)) {
            // A finished stretch of time on a task, as the timer commits it.
            const Instant started = Instant::local(2026, 11, 1).addSeconds(qint64(_random.bounded(2000000)));
            const qint64 seconds = 60 + _random.bounded(3600);
            const qint64 entry = _database.exclusive([&](SqlConnection &db) {
                return db.insert(u"time_entries"_s, {{u"task_id"_s, *id},
                                                     {u"started_at"_s, started.toIsoString()},
                                                     {u"ended_at"_s, started.addSeconds(seconds).toIsoString()},
                                                     {u"duration_seconds"_s, seconds}});
            });
            record(marker, u"time_entries"_s, u"create@"_s + syncIdOf(u"tasks"_s, *id),
                   syncIdOf(u"time_entries"_s, entry));
        }
    }

private:
    std::optional<qint64> anyRow(const QString &table, const QString &where = u"1"_s)
    {
        // Statement text of this helper's own making: fixed table names and conditions.
        const auto rows = _database.exclusive([&](SqlConnection &db) {
            return db.query(u"SELECT id FROM "_s + table + u" WHERE "_s + where + u" ORDER BY id"_s);
        });
        if (rows.empty())
            return std::nullopt;
        return rows[_random.bounded(int(rows.size()))].integer(u"id"_s);
    }
    QString syncIdOf(const QString &table, qint64 id)
    {
        return _database.exclusive([&](SqlConnection &db) {
            const auto rows = db.query(u"SELECT sync_id FROM "_s + table + u" WHERE id = ?"_s, {id});
            return rows.empty() || rows[0][u"sync_id"_s].isNull() ? QString() : rows[0].text(u"sync_id"_s);
        });
    }
    void record(const QString &marker, const QString &type, const QString &action, const QString &syncId)
    {
        _journal.write((marker + u'\t' + type + u'\t' + action + u'\t' + syncId + u'\n').toUtf8());
        _journal.flush();
    }

    AppDatabase &_database;
    QFile _journal;
    QString _label;
    QRandomGenerator _random;
    quint32 _seed;
    SqliteTaskRepository _tasks;
    SqliteCategoryRepository _categories;
    SqliteRoutineRepository _routines;
    SqliteBudgetEntryRepository _budget;
    SqliteTaskRecurrenceRepository _recurrences;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 9) {
        std::cerr << "usage: see the head of sync_client_main.cpp" << std::endl;
        return 2;
    }
    const QString directory = args[1];
    qputenv("ORVEL_DATA_DIR", directory.toLocal8Bit());
    QFile certificate(args[3]);
    certificate.open(QIODevice::ReadOnly);
    try {
        SyncClientStack client(directory, args[2], certificate.readAll(), args[4], kPassword, args[6].toLongLong());
        if (args[7] == u"sync"_s) {
            // A run takes back the claims of a killed push only to give them a retry delay;
            // taken back here first, they are due with the other failed entries.
            client.outbox.resetInFlight();
            client.outbox.releaseRetryBackoff();
            bool last = false;
            for (int run = 0; run < args[8].toInt(); ++run)
                last = syncOnce(client);
            return last ? 0 : 1;
        }
        const quint32 seed = args[8].toUInt();
        Editor editor(client.database, directory, args[5], seed);
        QRandomGenerator syncs(seed ^ 0x5a5a5a5au);
        for (int i = 0; i < args[9].toInt(); ++i) {
            editor.edit(i);
            if (syncs.bounded(4) == 0)
                syncOnce(client);
        }
        syncOnce(client);
        return 0;
    } catch (const OrvelError &error) {
        std::cerr << error.message().toStdString() << std::endl;
    } catch (const std::exception &error) {
        std::cerr << error.what() << std::endl;
    }
    return 3;
}
