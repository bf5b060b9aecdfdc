#pragma once

#include "core/utils/instant.h"
#include "domain/models/budget_entry.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace orvel {

// What the entry editor gives back: everything of an entry but its id and creation time.
struct BudgetEntryDraft {
    BudgetEntryType type = BudgetEntryType::expense;
    QString title;    // trimmed, never empty
    qint64 amountMinor = 0; // above 0
    QString category; // trimmed, may be empty
    Instant entryDate; // the chosen day at local midnight
    QString note;     // trimmed, may be empty
    bool operator==(const BudgetEntryDraft &) const = default;
};

// The dialog "budget-entry-editor" that adds an income or expense (no `initial`) or changes
// `initial`, offering `categories` as suggestions. `onResult` gets the draft when the user
// saves with a title and an amount above 0, or nothing when the dialog is cancelled or
// dismissed. It saves nothing itself.
QDialog *showBudgetEntryEditor(QWidget *context, const std::vector<QString> &categories,
                               const std::optional<BudgetEntry> &initial,
                               std::function<void(std::optional<BudgetEntryDraft>)> onResult);

} // namespace orvel
