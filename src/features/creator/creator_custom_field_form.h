#pragma once

#include "domain/models/creator/custom_fields/creator_custom_field_snapshot.h"
#include "domain/repositories/creator_custom_field_store.h"

#include <optional>

class QWidget;

namespace orvel {

// The custom fields and stored values of one record (none for a new record), as a record
// dialog needs them before it opens. A read that fails says "Kaydın özel alanları
// yüklenemedi. Listeyi yenileyip tekrar deneyin." in the snack bar of `context`'s window for 4 s
// and gives nothing.
std::optional<CreatorCustomFieldSnapshot> loadCreatorCustomFieldForm(QWidget *context, CreatorCustomFieldStore &store,
                                                                     CreatorCustomFieldScope scope,
                                                                     std::optional<qint64> recordId);

} // namespace orvel
