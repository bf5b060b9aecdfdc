/*
 * Asks for a note or folder name in a dialog and checks it before handing it over. The confirm
 * button and the Return key share one submit step, which either shows the problem and leaves the
 * dialog open or closes it with the trimmed text. The check works on the trimmed text too, so what
 * was checked is what the caller gets.
 */
#include "features/notes/archive/notes_name_dialog.h"

#include "features/shared/widgets/alert_dialog.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_error_line.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {
constexpr int kNotesNameDialogMaxNameLength = 200;
}

std::optional<QString> notesNameProblem(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Tested first so that blank input gets its own message rather than the one about length.
    if (trimmed.isEmpty())
        return u"Bir ad girin."_s;
    // Trimming has already removed line breaks and tabs at the ends, so only those inside the name
    // are refused here.
    const bool control = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return c.unicode() <= 0x1F || c.unicode() == 0x7F;
    });
    // The size counts UTF-16 units: 200 passes, 201 does not.
    if (trimmed.size() > kNotesNameDialogMaxNameLength || control)
        return u"Ad 1–200 karakter ve tek satır olmalı."_s;
    return std::nullopt;
}

void askForNotesName(QWidget *context, const NotesNameRequest &request,
                     std::function<void(std::optional<QString>)> onResult)
{
    showOrvelDialog<QString>(
        context,
        [request](QWidget *root, DialogPop<QString> pop) -> QDialog * {
            auto *dialog = new AlertDialog(root, request.title, u"Vazgeç"_s, request.confirmLabel);
            dialog->setObjectName(u"notes-name-dialog"_s);
            auto *label = new QLabel(request.fieldLabel, dialog);
            auto *field = new QLineEdit(request.initialText, dialog);
            // setMaxLength cuts text that is already longer, hence the larger of the two limits. A
            // prefilled text of 230 stays whole, shows "230/200" and is refused by submit until it
            // is shortened.
            field->setObjectName(u"notes-name-field"_s);
            // Typing stops at the limit; a longer prefilled text (a copy's title) stays until shortened.
            field->setMaxLength(std::max<int>(kNotesNameDialogMaxNameLength, int(request.initialText.size())));
            auto *counter = new QLabel(dialog);
            counter->setObjectName(u"notes-name-counter"_s);
            counter->setAlignment(Qt::AlignRight);
            // Counts the raw text, spaces at the ends included, so the number can be higher than
            // the length submit checks.
            const auto count = [counter, field] {
                counter->setText(u"%1/%2"_s.arg(field->text().size()).arg(kNotesNameDialogMaxNameLength));
            };
            // The text was set before textChanged is connected, so the first count has to be made
            // by hand.
            count();
            auto *error = new QLabel(dialog);
            prepareDialogErrorLine(*error, u"notes-name-error"_s, dialog->palette());
            dialog->content()->addWidget(label);
            dialog->content()->addWidget(field);
            dialog->content()->addWidget(counter);
            dialog->content()->addWidget(error);
            const auto submit = [field, error, pop] {
                if (const std::optional<QString> problem = notesNameProblem(field->text())) {
                    error->setText(*problem);
                    error->show();
                    return;
                }
                pop(field->text().trimmed());
            };
            QObject::connect(field, &QLineEdit::textChanged, dialog, count);
            QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, submit);
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
            field->setFocus();
            // With the prefilled name selected, typing replaces it at once.
            field->selectAll();
            return dialog;
        },
        std::move(onResult));
}

} // namespace orvel
