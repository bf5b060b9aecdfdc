#pragma once

#include "data/planner_test_database.h"
#include "sync/outbox/sqlite_sync_repository.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace orvel {

inline void PrintTo(const SqlValue &value, std::ostream *out) { *out << value.debugText().toStdString(); }
inline void PrintTo(const SqlRow &row, std::ostream *out)
{
    for (const auto &[column, value] : row.entries())
        *out << column.toStdString() << '=' << value.debugText().toStdString() << ' ';
}

} // namespace orvel

namespace orvel::testing {

// A real schema-91 file with its triggers and an outbox store on it whose clock, random
// source and fault log the test holds.
struct OutboxStoreFixture {
    PlannerTestDatabase db;
    Instant now = Instant::utc(2024, 5, 1, 12);
    quint64 randomDraw = 0; // the jitter drawn, clamped to the highest value asked for
    quint64 tokenDraws = 0; // claim tokens count up, so two claims at one instant differ
    QStringList faults;
    SqliteSyncRepository store = makeStore();

    SqliteSyncRepository makeStore(SyncReleaseGate gate = {})
    {
        return SqliteSyncRepository(
            db.database(), db.database().restoreGeneration(), [this] { return now; },
            [this](quint64 highest) { return highest == 0xffffffffULL ? tokenDraws++ : std::min(randomDraw, highest); },
            std::move(gate),
            [this](const QString &tag, const QString &message) { faults << tag + QStringLiteral(": ") + message; });
    }

    // "operation|payload|state" of every outbox row of the type, in id order.
    QStringList outbox(const QString &entityType)
    {
        QStringList rows;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT * FROM sync_outbox WHERE entity_type = ? ORDER BY id"),
                                          {entityType}))
            rows << row.text(QStringLiteral("operation")) + u'|' + row.text(QStringLiteral("payload_json")) + u'|'
                        + row.text(QStringLiteral("state"));
        return rows;
    }
    // "operation/state" of every outbox row of one record, in id order.
    std::string recordRows(const QString &syncId)
    {
        QStringList rows;
        for (const SqlRow &row : db.query(
                 QStringLiteral("SELECT operation, state FROM sync_outbox WHERE entity_key = ? ORDER BY id"), {syncId}))
            rows << row.text(QStringLiteral("operation")) + u'/' + row.text(QStringLiteral("state"));
        return rows.join(QStringLiteral(", ")).toStdString();
    }
    SqlRow outboxRow(qint64 id)
    {
        return db.query(QStringLiteral("SELECT * FROM sync_outbox WHERE id = ?"), {id}).front();
    }
    // An outbox row of the test's own making; its id.
    qint64 queue(const QString &entityType, const QString &key, const QString &operation = QStringLiteral("upsert"),
                 const QString &changedAt = QStringLiteral("2024-05-01T10:00:00.000Z"))
    {
        return db.database().exclusive([&](SqlConnection &c) {
            return c.insert(QStringLiteral("sync_outbox"), {{QStringLiteral("entity_type"), entityType},
                                                           {QStringLiteral("entity_key"), key},
                                                           {QStringLiteral("operation"), operation},
                                                           {QStringLiteral("changed_at"), changedAt},
                                                           {QStringLiteral("created_at"), changedAt}});
        });
    }
    QString syncIdOf(const QString &table, qint64 id)
    {
        return db.value(QStringLiteral("SELECT sync_id FROM %1 WHERE id = ?").arg(table), {id}).toText();
    }
    // The seconds from the fixture's clock to a stored instant.
    qint64 secondsUntil(const SqlValue &stored) { return now.secondsUntil(Instant::parse(stored.toText())); }
};

inline bool isUuidV4(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return pattern.match(text).hasMatch();
}

} // namespace orvel::testing
