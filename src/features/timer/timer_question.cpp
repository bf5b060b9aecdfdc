/*
 * Asks a yes/no question in an AlertDialog: the two buttons pop false or true, and the result
 * handler turns a missing answer into false before it calls `answered`.
 */
#include "features/timer/timer_question.h"

#include "features/shared/widgets/alert_dialog.h"
#include "ui/dialogs/orvel_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

void askTimerQuestion(QWidget *page, const QString &name, const QString &title, const QString &message,
                      const QString &confirmText, std::function<void(bool yes)> answered)
{
    // The builder copies the strings it uses, although the parameters are references, so it
    // doesn't lean on the caller's temporaries.
    showOrvelDialog<bool>(
        page,
        [=](QWidget *root, DialogPop<bool> pop) {
            auto *dialog = new AlertDialog(root, title, u"Vazgeç"_s, confirmText);
            dialog->setObjectName(name);
            auto *text = new QLabel(message);
            text->setObjectName(name + u"-text"_s);
            text->setWordWrap(true);
            dialog->content()->addWidget(text);
            dialog->cancelButton()->setObjectName(name + u"-cancel"_s);
            dialog->confirmButton()->setObjectName(name + u"-confirm"_s);
            // The dialog is the context of both connections, so they end with it.
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
            return dialog;
        },
        [answered = std::move(answered)](std::optional<bool> yes) { answered(yes.value_or(false)); });
}

} // namespace orvel
