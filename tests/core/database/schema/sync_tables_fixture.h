#pragma once

#include "bare_schema_database.h"
#include "core/database/sync_account_for_test.h"

namespace orvel::testing {

// The device id the sync tests install.
inline const QString kTestDevice = QStringLiteral("0123456789abcdef0123456789abcdef");

// The sync installation row, the outbox and app settings in their version 91 shape, for
// steps that queue outbox rows or read the bound account without the whole schema.
inline void createSyncTablesForTest(BareSchemaDatabase &db)
{
    db.run(QStringLiteral("CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    db.run(QStringLiteral("CREATE TABLE sync_metadata (id INTEGER PRIMARY KEY CHECK (id = 1), device_id TEXT NOT NULL, "
                          "account_id TEXT, server_cursor TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"));
    db.run(QStringLiteral("INSERT INTO sync_metadata(id, device_id, created_at, updated_at) "
                          "VALUES (1, '0123456789abcdef0123456789abcdef', 't', 't')"));
    db.run(QStringLiteral(
        "CREATE TABLE sync_outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, entity_type TEXT NOT NULL, "
        "entity_key TEXT NOT NULL, operation TEXT NOT NULL CHECK (operation IN ('upsert', 'delete')), "
        "payload_json TEXT NOT NULL DEFAULT '{}', changed_at TEXT NOT NULL, state TEXT NOT NULL DEFAULT 'pending' "
        "CHECK (state IN ('pending', 'in_flight', 'failed', 'dead_letter', 'blocked_local_only')), "
        "attempt_count INTEGER NOT NULL DEFAULT 0, last_error TEXT, created_at TEXT NOT NULL, request_id TEXT, "
        "claim_token TEXT, lease_until TEXT, next_attempt_at TEXT)"));
    db.run(QStringLiteral("CREATE UNIQUE INDEX idx_sync_outbox_pending_entity ON sync_outbox(entity_type, entity_key) "
                          "WHERE state IN ('pending', 'blocked_local_only')"));
}

} // namespace orvel::testing
