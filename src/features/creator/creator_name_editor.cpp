/*
 * Asks for a single name in a dialog with one text field. The confirm button and Enter share one
 * submit handler, which pops the trimmed text, while cancelling rejects the dialog without
 * popping.
 */
#include "features/creator/creator_name_editor.h"

#include "core/utils/text.h"
#include "ui/dialogs/orvel_dialog.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/text_styles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

QDialog *showCreatorNameEditor(QWidget *context, const CreatorNameEditorTexts &texts,
                               std::function<void(std::optional<QString>)> onResult)
{
    return showOrvelDialog<QString>(
        context,
        [texts](QWidget *root, DialogPop<QString> pop) -> QDialog * {
            auto *dialog = new AlertDialog(root, texts.title, u"Vazgeç"_s, texts.confirmText);
            dialog->setObjectName(u"creator-name-editor"_s);
            auto *label = new QLabel(texts.label);
            label->setFont(smallBodyFont(label->font()));
            label->setForegroundRole(QPalette::PlaceholderText);
            auto *field = new QLineEdit(texts.initial);
            field->setObjectName(u"creator-name-editor-field"_s);
            field->setMinimumHeight(42);
            dialog->content()->addWidget(label);
            dialog->content()->addWidget(field);
            dialog->cancelButton()->setObjectName(u"creator-name-editor-cancel"_s);
            dialog->confirmButton()->setObjectName(u"creator-name-editor-save"_s);
            // A blank name pops nothing, so the dialog stays open for another try; "  Ada "
            // returns "Ada". The handler copies pop because it runs long after the builder has
            // returned.
            const auto submit = [field, pop] {
                const QString name = trimUnicode(field->text());
                if (!name.isEmpty())
                    pop(name);
            };
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, submit);
            QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
            // Waits for the next turn of the event loop, when the builder has returned its dialog.
            // With the field as context, the call is dropped if the field is destroyed first.
            QTimer::singleShot(0, field, [field] { field->setFocus(); });
            return dialog;
        },
        std::move(onResult));
}

} // namespace orvel
