#pragma once

#include "features/shared/document/dialogs/creator_overview_data.h"
#include "features/shared/recovery/creator_recovery_availability.h"

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace orvel {

// Opens "Belgede bul" ("creator-document-overview-dialog") over the window of `context`: it
// finds text, lists the headings and counts words and characters over the live controllers of
// `columns`, in all of them or one, and follows every edit while open. Choosing a hit or a
// heading that still points at the same text closes it with that target; `onResult` gets
// nothing when it was closed otherwise. While `available` is false it only says the layout
// changed.
QDialog *showCreatorDocumentOverviewDialog(QWidget *context, QList<CreatorOverviewColumn> columns,
                                           std::shared_ptr<CreatorRecoveryAvailability> available,
                                           std::function<void(std::optional<CreatorOverviewTarget>)> onResult);

} // namespace orvel
