/*
 * Builds the dialog that adds or changes a subscription and hands the outcome to the caller as a
 * draft. The fields are created from top to bottom with their starting values, and a submit
 * closure then reads them back, checks the name and the amount, and pops the draft. Storing the
 * draft is left to the caller.
 */
#include "features/budget/budget_subscription_editor.h"

#include "ui/dialogs/orvel_dialog.h"
#include "core/utils/text.h"
#include "features/budget/budget_category_field.h"
#include "features/budget/budget_editor_dialog.h"
#include "features/shared/document/text_styles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// "Aktif abonelik" with its explanation, and the switch at the end.
QCheckBox *activeSwitch(BudgetEditorDialog *dialog, bool on)
{
    auto *row = new QWidget;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new QLabel(u"Aktif abonelik"_s));
    auto *subtitle = new QLabel(u"Pasif abonelikler takvimde gösterilmez."_s);
    subtitle->setFont(smallBodyFont(subtitle->font()));
    // The placeholder role takes its colour from the palette, so the explanation stays dimmer than
    // the title under any theme.
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(subtitle);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(u"budget-subscription-active"_s);
    toggle->setChecked(on);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the texts the spare width and pushes the switch to the far end.
    line->addLayout(texts, 1);
    line->addWidget(toggle);
    dialog->addRow(row);
    // The switch belongs to its row in the dialog; the pointer is returned so that submit can read
    // its state.
    return toggle;
}

} // namespace

QDialog *showBudgetSubscriptionEditor(QWidget *context, const std::vector<QString> &categories,
                                      const std::optional<BudgetSubscription> &initial,
                                      std::function<void(std::optional<BudgetSubscriptionDraft>)> onResult)
{
    // Copies the categories and the subscription, so building the dialog does not depend on the
    // caller's references.
    const auto build = [categories, initial](QWidget *root, DialogPop<BudgetSubscriptionDraft> pop) -> QDialog * {
        // Guards each access to `initial` below: without a subscription there is nothing to read,
        // and the defaults apply.
        const bool editing = initial.has_value();
        auto *dialog = new BudgetEditorDialog(root, u"budget-subscription-editor"_s,
                                              editing ? u"Aboneliği düzenle"_s : u"Abonelik ekle"_s, editing);
        QLineEdit *name = dialog->addTextField(u"budget-subscription-name"_s, u"Abonelik adı"_s,
                                               u"Örn. Orvel Pro, YouTube Premium"_s, OrvelIcon::repeat,
                                               editing ? initial->name() : QString());
        // A new subscription passes no amount at all rather than 0.
        QLineEdit *amount = dialog->addAmountField(u"budget-subscription-amount"_s,
                                                   editing ? std::optional(initial->amountMinor()) : std::nullopt);
        const bool yearly = editing && initial->billingCycle() == SubscriptionBillingCycle::yearly;
        // The order of the choices matters: monthly is index 0 and yearly is 1, both for the
        // starting choice here and when submit turns the index back into a cycle.
        auto *cycle = new BudgetSegmentedChoice({{u"budget-subscription-monthly"_s, u"Aylık"_s, OrvelIcon::monthCalendar},
                                                 {u"budget-subscription-yearly"_s, u"Yıllık"_s, OrvelIcon::dateRange}},
                                                yearly ? 1 : 0);
        dialog->addRow(cycle);
        auto *next = new BudgetDateButton(u"budget-subscription-next"_s, OrvelIcon::event, u"Sonraki ödeme  "_s,
                                          u"Sonraki ödeme tarihini seçin"_s,
                                          editing ? initial->nextBillingDate() : Instant::now());
        dialog->addRow(next);
        auto *category = new BudgetCategoryField(categories, u"Örn. Yazılım, eğlence, iş"_s,
                                                 editing ? initial->category() : QString());
        dialog->addRow(category);
        QPlainTextEdit *note = dialog->addNoteField(u"budget-subscription-note"_s, editing ? initial->note() : QString());
        // A new subscription starts as active.
        QCheckBox *active = activeSwitch(dialog, editing ? initial->isActive() : true);

        // Captures by value, because the locals of this function are gone when the user submits.
        // The copied pointers lead to the fields, so the texts read are those at that moment.
        const auto submit = [=] {
            const QString trimmedName = trimEcma(name->text());
            // Tested after trimming, so a name of spaces only counts as empty. An error returns
            // without calling pop, which leaves the dialog open with its input for another try.
            if (trimmedName.isEmpty()) {
                dialog->showError(u"Abonelik adı yazın."_s);
                return;
            }
            const std::optional<qint64> parsed = budgetEditorAmount(amount->text());
            if (!parsed) {
                dialog->showError(u"Geçerli bir tutar yazın."_s);
                return;
            }
            // Reached only with a name and a parsed amount. The category and the note are trimmed
            // too but may be empty.
            pop(BudgetSubscriptionDraft{
                .name = trimmedName,
                .amountMinor = *parsed,
                .billingCycle = cycle->selected() == 0 ? SubscriptionBillingCycle::monthly
                                                       : SubscriptionBillingCycle::yearly,
                .nextBillingDate = next->day(),
                .category = trimEcma(category->text()),
                .note = trimEcma(note->toPlainText()),
                .isActive = active->isChecked(),
            });
        };
        dialog->connectActions(name, submit, editing);
        return dialog;
    };
    return showOrvelDialog<BudgetSubscriptionDraft>(context, build, std::move(onResult));
}

} // namespace orvel
