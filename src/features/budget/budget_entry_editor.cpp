/*
 * Assembles the form for one budget entry on the shared editor frame and turns its inputs into a
 * draft. A builder function creates the controls, filled from the entry being changed or with
 * defaults for a new one, and showOrvelDialog runs it and passes the outcome to the caller. On
 * saving, the inputs are read and checked in order; the draft goes out through `pop` only when
 * they pass, so a failed check leaves the dialog open with what was typed.
 */
#include "features/budget/budget_entry_editor.h"

#include "ui/dialogs/orvel_dialog.h"
#include "core/utils/text.h"
#include "features/budget/budget_category_field.h"
#include "features/budget/budget_editor_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace orvel {

QDialog *showBudgetEntryEditor(QWidget *context, const std::vector<QString> &categories,
                               const std::optional<BudgetEntry> &initial,
                               std::function<void(std::optional<BudgetEntryDraft>)> onResult)
{
    // The categories and the entry are captured as copies, so the builder does not rely on the
    // caller's references staying alive.
    const auto build = [categories, initial](QWidget *root, DialogPop<BudgetEntryDraft> pop) -> QDialog * {
        const bool editing = initial.has_value();
        auto *dialog = new BudgetEditorDialog(root, u"budget-entry-editor"_s,
                                              editing ? u"Bütçe kaydını düzenle"_s : u"Bütçeye kayıt ekle"_s, editing);
        const BudgetEntryType type = editing ? initial->type() : BudgetEntryType::expense;
        // The segment order is a contract: index 0 is expense and 1 is income. The initial
        // selection below and the type written in `submit` both use these numbers, so reordering
        // the segments means changing all three.
        auto *kind = new BudgetSegmentedChoice(
            {{u"budget-entry-expense"_s, u"Gider"_s, OrvelIcon::arrowUp},
             {u"budget-entry-income"_s, u"Gelir"_s, OrvelIcon::arrowDown}},
            type == BudgetEntryType::expense ? 0 : 1);
        dialog->addRow(kind);
        QLineEdit *title = dialog->addTextField(u"budget-entry-title"_s, u"Kayıt adı"_s, u"Örn. Maaş, market, fatura"_s,
                                                OrvelIcon::edit, editing ? initial->title() : QString());
        QLineEdit *amount = dialog->addAmountField(u"budget-entry-amount"_s,
                                                   editing ? std::optional(initial->amountMinor()) : std::nullopt);
        // The button cuts the value to its day, so an entry that carried a time of day comes back
        // from editing at local midnight, even if its date was not touched.
        auto *date = new BudgetDateButton(u"budget-entry-date"_s, OrvelIcon::today, u"Tarih  "_s,
                                          u"Kayıt tarihini seçin"_s,
                                          editing ? initial->entryDate() : Instant::now());
        dialog->addRow(date);
        auto *category = new BudgetCategoryField(categories, u"Örn. Ev, iş, kişisel"_s,
                                                 editing ? initial->category() : QString());
        dialog->addRow(category);
        QPlainTextEdit *note = dialog->addNoteField(u"budget-entry-note"_s, editing ? initial->note() : QString());

        // Copies the widget pointers and `pop`. The widgets belong to the dialog, and so does the
        // connection that calls this, so the pointers are valid whenever it runs.
        const auto submit = [=] {
            // Trimming comes before the check, so a title of nothing but spaces counts as empty.
            const QString trimmedTitle = trimEcma(title->text());
            if (trimmedTitle.isEmpty()) {
                dialog->showError(u"Kayıt adı yazın."_s);
                return;
            }
            // Checked after the title, so with both wrong the user sees the title's message first.
            const std::optional<qint64> parsed = budgetEditorAmount(amount->text());
            if (!parsed) {
                dialog->showError(u"Geçerli bir tutar yazın."_s);
                return;
            }
            pop(BudgetEntryDraft{
                .type = kind->selected() == 0 ? BudgetEntryType::expense : BudgetEntryType::income,
                .title = trimmedTitle,
                .amountMinor = *parsed,
                .category = trimEcma(category->text()),
                .entryDate = date->day(),
                .note = trimEcma(note->toPlainText()),
            });
        };
        dialog->connectActions(title, submit, editing);
        return dialog;
    };
    return showOrvelDialog<BudgetEntryDraft>(context, build, std::move(onResult));
}

} // namespace orvel
