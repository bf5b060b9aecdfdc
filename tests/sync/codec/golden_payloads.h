#pragma once

#include "core/database/sqlite/sql_value.h"
#include "memory_sync_id_resolver.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel::testing {

// One canonical payload as this system writes it: the local row that encodes to it (absent
// for a payload only another device would send), the payload text byte for byte, and the
// canonical map its decoded form gives back.
struct GoldenPayload {
    QString entityType;
    const char *name;
    std::optional<SqlRow> row;
    const char *payload;
    const char *map;
};

// At least one case per synchronised entity type the codec knows, optional keys present and
// absent.
const std::vector<GoldenPayload> &goldenPayloads();

// The golden case of that name.
const GoldenPayload &goldenPayload(const char *name);

// The sync ids the golden rows refer to.
MemorySyncIdResolver goldenResolver();

// Sync ids the golden payloads carry, derived as the planner derives them.
inline const char *const kGoldenSeriesSyncId = "8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f";
inline const char *const kGoldenTaskSyncId = "dev1:0123456789abcdef0123456789abcdef";

} // namespace orvel::testing
