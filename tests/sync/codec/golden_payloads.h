#pragma once

#include "core/database/sqlite/sql_value.h"
#include "memory_sync_id_resolver.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel::testing {

// What a decoded payload's map is: the wire form, which decodes again to itself, or the local
// form of a workspace template, whose layout sits back inside the template.
enum class MapForm { wire, localDocument };

// One canonical payload as this system writes it: the local row that encodes to it (absent
// for a payload only another device would send), the payload text byte for byte, and the
// canonical map its decoded form gives back.
struct GoldenPayload {
    QString entityType;
    const char *name;
    std::optional<SqlRow> row;
    const char *payload;
    const char *map;
    MapForm mapForm = MapForm::wire;
};

// At least one case per synchronised entity type the codec knows, optional keys present and
// absent.
const std::vector<GoldenPayload> &goldenPayloads();

// The cases of the creator workspace and the notes, kept apart by family.
void appendCreatorContentGoldenPayloads(std::vector<GoldenPayload> &cases);
void appendCreatorPlatformGoldenPayloads(std::vector<GoldenPayload> &cases);
void appendCreatorCustomFieldGoldenPayloads(std::vector<GoldenPayload> &cases);
void appendCreatorWorkflowGoldenPayloads(std::vector<GoldenPayload> &cases);
void appendCreatorWorkspaceGoldenPayloads(std::vector<GoldenPayload> &cases);
void appendNoteGoldenPayloads(std::vector<GoldenPayload> &cases);

// The golden case of that name.
const GoldenPayload &goldenPayload(const char *name);

// The sync ids the golden rows refer to.
MemorySyncIdResolver goldenResolver();

// Sync ids the golden payloads carry, derived as the planner derives them.
inline const char *const kGoldenSeriesSyncId = "8d3c1f0e-2b4a-4c6d-9e8f-0a1b2c3d4e5f";
inline const char *const kGoldenTaskSyncId = "dev1:0123456789abcdef0123456789abcdef";
// The value of field "field-1" on idea "idea-21", and the link of note "note-1" to that idea.
inline const char *const kGoldenFieldValueSyncId =
    "creator-field-value:da875f9326d6c55584b405e34b3c0305472cc3e565ebe4a72a01af14ca774ac4";
// The application of item "item-2" (a production stage) of package "pkg-1" to "stage-1".
inline const char *const kGoldenApplicationSyncId =
    "creator-package-application:009846f13d110c66fb01cc2c00c8a94c33bb21c88e2f8916060b5a78be058741";
inline const char *const kGoldenNoteLinkSyncId =
    "note-link:6e6e30da9b06a7688d79bd52402c20d583b2721d7d9a3a212a1a863eb3a4b37e";

} // namespace orvel::testing
