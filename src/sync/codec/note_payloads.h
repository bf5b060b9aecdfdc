#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "domain/sync/note_document_wire.h"
#include "domain/sync/note_folder_wire.h"
#include "domain/sync/note_link_wire.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A note folder, note document or note link payload: the notes wire value itself, whose
// canonical JSON is the map.
template <class Wire>
class CanonicalNoteWirePayload final : public CanonicalInboundPayload {
public:
    explicit CanonicalNoteWirePayload(Wire wire) : _wire(std::move(wire)) {}

    const Wire &wire() const { return _wire; }
    QString syncId() const override { return _wire.syncId(); }
    Json toMap() const override { return _wire.toJson(); }

private:
    Wire _wire;
};

using CanonicalNoteFolderPayload = CanonicalNoteWirePayload<NoteFolderWire>;
using CanonicalNoteDocumentPayload = CanonicalNoteWirePayload<NoteDocumentWire>;
using CanonicalNoteLinkPayload = CanonicalNoteWirePayload<NoteLinkWire>;

// Local rows through the notes wire readers. A refused link row is "Not bağlantısı
// geçersiz.", a refused folder or document "Not Sync belgesi geçersiz." (an id that is not
// the sync id "Not Sync kimliği eşleşmiyor."); all CanonicalPayloadCodecException.
Json encodeNoteFolderPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodeNoteDocumentPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodeNoteLinkPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// The same two messages as CanonicalPayloadDecoderException.
CanonicalNoteFolderPayload decodeNoteFolderPayload(const Json &payload);
CanonicalNoteDocumentPayload decodeNoteDocumentPayload(const Json &payload);
CanonicalNoteLinkPayload decodeNoteLinkPayload(const Json &payload);

} // namespace orvel
