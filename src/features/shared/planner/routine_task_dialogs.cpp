/*
 * Builds two modal questions about a routine task, one for renaming and one for deleting, and
 * hands each to the shared dialog helper with a typed result. Each builder receives a pop
 * function, and a button that settles the question calls it with the answer. The rename dialog
 * pops only a non-blank title and otherwise rejects, while the delete dialog pops true or false.
 * The builders hold their own copy of the title, so they don't depend on the caller's string.
 */
#include "features/shared/planner/routine_task_dialogs.h"

#include "ui/dialogs/orvel_dialog.h"
#include "features/shared/widgets/alert_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

QDialog *showRoutineTaskEditDialog(QWidget *context, const QString &title,
                                   std::function<void(std::optional<QString>)> onResult)
{
    const auto build = [title](QWidget *root, DialogPop<QString> pop) {
        auto *dialog = new AlertDialog(root, u"Rutin görevini düzenle"_s, u"Vazgeç"_s, u"Kaydet"_s);
        dialog->setObjectName(u"routine-task-edit-dialog"_s);
        auto *label = new QLabel(u"Görev adı"_s);
        auto *field = new QLineEdit(title);
        field->setObjectName(u"routine-task-title-field"_s);
        field->setAccessibleName(u"Görev adı"_s);
        label->setBuddy(field);
        dialog->content()->addWidget(label);
        dialog->content()->addWidget(field);
        QPushButton *save = dialog->confirmButton();
        save->setObjectName(u"routine-task-save"_s);
        dialog->cancelButton()->setObjectName(u"routine-task-cancel"_s);
        // Reads the field at the time of the call, so the button state and the saved title follow
        // the same rule: "  Read  " is saved as "Read", and spaces alone count as blank.
        const auto trimmed = [field] { return field->text().trimmed(); };
        // The return key reaches this without going through the save button, so disabling the
        // button is not enough and blankness is tested here again.
        const auto trySave = [trimmed, pop] {
            if (!trimmed().isEmpty())
                pop(trimmed());
        };
        // textChanged fires only on later edits, so the state for the initial title has to be set
        // by hand.
        save->setEnabled(!trimmed().isEmpty());
        QObject::connect(field, &QLineEdit::textChanged, save, [save, trimmed] { save->setEnabled(!trimmed().isEmpty()); });
        QObject::connect(field, &QLineEdit::returnPressed, dialog, trySave);
        QObject::connect(save, &QPushButton::clicked, dialog, trySave);
        // Cancelling rejects without a value, which keeps it distinct from a saved title.
        QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
        field->setFocus();
        return dialog;
    };
    return showOrvelDialog<QString>(context, build, std::move(onResult));
}

QDialog *showRoutineTaskDeleteDialog(QWidget *context, const QString &title, std::function<void(bool)> onResult)
{
    const auto build = [title](QWidget *root, DialogPop<bool> pop) {
        auto *dialog = new AlertDialog(root, u"Rutin görevi silinsin mi?"_s, u"Vazgeç"_s, u"Sil"_s);
        dialog->setObjectName(u"routine-task-delete-dialog"_s);
        auto *text = new QLabel(u"“"_s + title + u"” kalıcı olarak silinecek."_s);
        text->setObjectName(u"routine-task-delete-text"_s);
        // The title is the user's own text; as plain text, something like "<b>" in it is displayed
        // literally instead of being taken for markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        dialog->content()->addWidget(text);
        dialog->cancelButton()->setObjectName(u"routine-task-cancel"_s);
        dialog->confirmButton()->setObjectName(u"routine-task-delete"_s);
        QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
        QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
        return dialog;
    };
    // The helper reports an optional, which is empty when the dialog closes without an answer. The
    // wrapper turns that into false, so dismissing the dialog counts as declining. The callback is
    // called without a check and must not be empty.
    return showOrvelDialog<bool>(context, build,
                                 [onResult = std::move(onResult)](std::optional<bool> confirmed) {
                                     onResult(confirmed.value_or(false));
                                 });
}

} // namespace orvel
