/*
 * Shows a yes-or-no question whose wording, object names and default button come from the caller's
 * description. The two buttons pop false or true, and the wrapper around the callback reduces the
 * optional result to a plain bool. The description is copied into the builder, so the caller's
 * object need not outlive the call.
 */
#include "features/shared/planner/task_confirmation.h"

#include "ui/dialogs/orvel_dialog.h"
#include "features/shared/widgets/alert_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

QDialog *showTaskConfirmation(QWidget *context, const TaskConfirmation &question, std::function<void(bool)> onAnswer)
{
    const auto build = [question](QWidget *root, DialogPop<bool> pop) {
        auto *dialog = new AlertDialog(root, question.title, u"Vazgeç"_s, question.confirmText);
        // The name is the stem of each object name: "x" gives "x-dialog", "x-text", "x-cancel" and
        // "x-confirm".
        dialog->setObjectName(question.name + u"-dialog"_s);
        auto *text = new QLabel(question.text);
        text->setObjectName(question.name + u"-text"_s);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        dialog->content()->addWidget(text);
        dialog->cancelButton()->setObjectName(question.name + u"-cancel"_s);
        dialog->confirmButton()->setObjectName(question.name + u"-confirm"_s);
        (question.returnConfirms ? dialog->confirmButton() : dialog->cancelButton())->setDefault(true);
        QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
        QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
        return dialog;
    };
    return showOrvelDialog<bool>(context, build, [onAnswer = std::move(onAnswer)](std::optional<bool> confirmed) {
        // Closing without pressing either button leaves no value and is answered as false.
        onAnswer(confirmed.value_or(false));
    });
}

} // namespace orvel
