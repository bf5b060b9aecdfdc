#pragma once

#include "domain/models/creator/collaborations/creator_collaboration.h"
#include "domain/models/creator/collaborations/creator_collaboration_link.h"

#include <QString>
#include <optional>

namespace orvel {

// A stored "YYYY-MM-DD" as day.month.year; a text that is no date comes back unchanged.
QString formatCollaborationDate(const QString &text);
// "Ödenmedi", "Kısmi", "Ödendi", or "Bilinmiyor" for any other code.
QString collaborationPaymentStatusLabel(const QString &code);
// The second line of a collaboration's row: due date, amount and payment status joined with
// " · ", or none when the record has none of them.
std::optional<QString> collaborationListMetadata(const CreatorCollaboration &collaboration);

// The amount as the editor stores it: trimmed, blank as none, a decimal comma as a point.
std::optional<QString> normalizedCollaborationAmount(const QString &text);
// What the editor's own checks say of a draft before it is handed to the store: the first
// broken rule's message, or none.
std::optional<QString> collaborationDraftError(const QString &title, const CreatorCollaborationDetails &details);
// The messages the fields show under themselves, from their current texts.
std::optional<QString> collaborationDateError(const QString &text);
std::optional<QString> collaborationAmountError(const QString &amount, const QString &currency);
std::optional<QString> collaborationCurrencyError(const QString &amount, const QString &currency);

// Whether a link picker's search text, trimmed and lower-cased, finds the option: in its title,
// in its sync id, or, for a deleted record, in "silinmiş"; an empty search finds every option.
bool collaborationLinkOptionMatches(const CreatorCollaborationLinkOption &option, const QString &search);

} // namespace orvel
