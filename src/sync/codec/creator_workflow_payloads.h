#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "domain/models/creator/workflow/creator_workflow_application.h"
#include "domain/models/creator/workflow/creator_workflow_package.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A received workflow package; its sync id is the package's own.
class CanonicalCreatorWorkflowPackagePayload final : public CanonicalInboundPayload {
public:
    explicit CanonicalCreatorWorkflowPackagePayload(CreatorWorkflowPackage package) : _package(std::move(package)) {}

    const CreatorWorkflowPackage &package() const { return _package; }
    QString syncId() const override { return _package.syncId(); }
    // "payload_version", "sync_id" and the package's JSON under "package".
    Json toMap() const override;

private:
    CreatorWorkflowPackage _package;
};

// The record that one package item was applied to one target; its sync id is derived from
// the package, the item, the kind and the target.
class CanonicalCreatorWorkflowApplicationPayload final : public CanonicalInboundPayload {
public:
    explicit CanonicalCreatorWorkflowApplicationPayload(CreatorWorkflowApplication application)
        : _application(std::move(application))
    {
    }

    const CreatorWorkflowApplication &application() const { return _application; }
    QString syncId() const override { return _application.syncId(); }
    Json toMap() const override;

private:
    CreatorWorkflowApplication _application;
};

// The encoders send what their own decoder gives back, and only when the row's summary
// columns agree with the JSON they summarise. They throw CanonicalPayloadCodecException,
// the decoders CanonicalPayloadDecoderException.
Json encodeCreatorWorkflowPackagePayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodeCreatorWorkflowApplicationPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalCreatorWorkflowPackagePayload decodeCreatorWorkflowPackagePayload(const Json &payload);
CanonicalCreatorWorkflowApplicationPayload decodeCreatorWorkflowApplicationPayload(const Json &payload);

} // namespace orvel
