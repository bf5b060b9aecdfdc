#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// The strict business details of a collaboration, stored as the JSON of toMap in
// `details_json`; the sync payload carries the same map. Fields are kept as given;
// toMap and validate work on their canonical form.
struct CreatorCollaborationDetails {
    std::optional<QString> contactName{};   // trimmed, blank is absent
    std::optional<QString> organization{};  // trimmed, blank is absent
    QString notes{};                        // kept as it is, never absent
    std::optional<QString> dueDate{};       // "YYYY-MM-DD"; blank is absent, not trimmed
    std::optional<QString> amount{};        // decimal text, never a number
    std::optional<QString> currencyCode{};  // three ASCII capitals; required with an amount
    std::optional<QString> paymentStatus{}; // "unpaid", "partial" or "paid"

    // All seven keys, canonical values, absent ones as null (notes as text).
    Json toMap() const;
    // FormatError for anything but an object of the seven keys with text or null values;
    // the result is validated.
    static CreatorCollaborationDetails fromMap(const Json &value);
    // FormatError (English) at the first field outside its rule.
    void validate() const;
    // The details as toMap writes them, read back.
    CreatorCollaborationDetails canonical() const;

    bool operator==(const CreatorCollaborationDetails &other) const = default;
};

} // namespace orvel
