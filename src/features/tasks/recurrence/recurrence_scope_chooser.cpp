/*
 * Asks whether a change to a repeating task applies to one occurrence, to that one and the later
 * ones, or to the whole series. A builder makes the dialog, with one button for each entry of a
 * fixed table, and showOrvelDialog receives it along with the caller's callback. A scope button
 * answers by handing its scope to pop, while the cancel button rejects the dialog without naming
 * one.
 */
#include "features/tasks/recurrence/task_recurrence_editor.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kScopeChooserTitlePixelSize = 20;

struct ScopeChooserAction {
    RecurrenceEditScope scope;
    const char16_t *text;
    const char16_t *key;
};
// The order counts: the buttons appear in it, the last entry gets the filled style, and the action
// row takes entries 0 to 2 by index, so a fourth entry would also have to be added there.
constexpr ScopeChooserAction kScopeChooserActions[] = {
    {RecurrenceEditScope::single, u"Yalnız bu", u"recurrence-scope-single"},
    {RecurrenceEditScope::future, u"Bu ve sonrası", u"recurrence-scope-future"},
    {RecurrenceEditScope::all, u"Tüm seri", u"recurrence-scope-all"},
};

} // namespace

void showRecurrenceScopeChooser(QWidget *context, const QString &label,
                                std::function<void(std::optional<RecurrenceEditScope>)> onResult)
{
    const QString title = label + u" kapsamı"_s;
    // The title is captured by value, so the builder does not depend on this function's locals.
    const DialogBuilder<RecurrenceEditScope> build = [title](QWidget *root, DialogPop<RecurrenceEditScope> pop) {
        auto *dialog = new QDialog(root);
        dialog->setObjectName(u"recurrence-scope-chooser"_s);
        dialog->setWindowTitle(title);

        auto *heading = new QLabel(title);
        heading->setObjectName(u"recurrence-scope-title"_s);
        heading->setWordWrap(true);
        QFont large = heading->font();
        large.setPixelSize(kScopeChooserTitlePixelSize);
        heading->setFont(large);
        auto *question = new QLabel(u"Bu değişiklik hangi oluşumlara uygulansın?"_s);
        question->setWordWrap(true);

        auto *cancel = new QPushButton(u"Vazgeç"_s);
        cancel->setObjectName(u"recurrence-scope-cancel"_s);
        styleTextDialogAction(*cancel);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        std::vector<QPushButton *> scopes;
        for (const ScopeChooserAction &action : kScopeChooserActions) {
            auto *button = new QPushButton(QString::fromUtf16(action.text));
            button->setObjectName(QString::fromUtf16(action.key));
            // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could
            // then choose a scope.
            button->setAutoDefault(false);
            // Both captures are copies, because the click comes after the loop and the builder
            // have ended.
            QObject::connect(button, &QPushButton::clicked, dialog, [pop, scope = action.scope] { pop(scope); });
            scopes.push_back(button);
        }
        // The whole series is the filled action; the narrower scopes stay outlined.
        styleFilledDialogAction(*scopes.back(), false);

        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(16);
        column->addWidget(heading);
        column->addWidget(question);
        column->addSpacing(4);
        column->addLayout(dialogActionRow({cancel, scopes[0], scopes[1], scopes[2]}));
        return dialog;
    };
    showOrvelDialog<RecurrenceEditScope>(context, build, std::move(onResult));
}

} // namespace orvel
