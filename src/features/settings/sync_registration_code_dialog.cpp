#include "features/settings/sync_registration_code_dialog.h"

#include "features/settings/sync_audit_events.h"
#include "features/settings/sync_form_field.h"
#include "features/shared/widgets/alert_dialog.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/orvel_icons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A code field with a paste button. A paste is dropped when the flow stopped taking answers
// or the field was edited meanwhile, so a typed character always wins over the clipboard.
struct CodeField {
    SyncFormField *field;
    int editGeneration = 0;
};

std::shared_ptr<CodeField> addCodeField(AlertDialog *dialog, const QString &name, const QString &label,
                                        const QString &help, SyncFormField::Validator validator,
                                        const QString &pasteName, const SyncCanContinue &canContinue)
{
    auto code = std::make_shared<CodeField>(CodeField{new SyncFormField(name, label, help, std::move(validator))});
    QLineEdit *edit = code->field->edit();
    QObject::connect(edit, &QLineEdit::textEdited, dialog, [code] { ++code->editGeneration; });
    auto *paste = edit->addAction(orvelIcon(OrvelIcon::copy, dialog->palette().color(QPalette::Text)),
                                  QLineEdit::TrailingPosition);
    paste->setObjectName(pasteName);
    paste->setToolTip(u"Panodan yapıştır"_s);
    QPointer<QLineEdit> shown(edit);
    QObject::connect(paste, &QAction::triggered, dialog, [code, shown, canContinue] {
        if (!canContinue())
            return;
        const int generation = code->editGeneration;
        const QString text = QApplication::clipboard()->text();
        if (!shown || !canContinue() || generation != code->editGeneration)
            return;
        // The paste is not cut to the field's limit: a too-long code shows whole and is refused.
        shown->setMaxLength(32767);
        shown->setText(text.trimmed());
        ++code->editGeneration;
    });
    dialog->content()->addWidget(code->field);
    edit->setFocus();
    return code;
}

// A code dialog's frame: its title, its confirming action and the text that explains it.
AlertDialog *codeDialog(QWidget *root, const QString &name, const QString &title, const QString &confirmText,
                        const QString &intro)
{
    auto *dialog = new AlertDialog(root, title, u"Vazgeç"_s, confirmText);
    dialog->setObjectName(name);
    dialog->setFixedWidth(520);
    auto *text = new QLabel(intro);
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
    return dialog;
}

} // namespace

void showSyncRegistrationCodeDialog(QWidget *context, const Instant &expiresAt, SyncCanContinue canContinue,
                                    std::function<void(std::optional<SyncRegistrationCodeAction>)> answered)
{
    showOrvelDialog<SyncRegistrationCodeAction>(
        context,
        [expiresAt, canContinue](QWidget *root, DialogPop<SyncRegistrationCodeAction> pop) {
            AlertDialog *dialog = codeDialog(root, u"sync-registration-code-dialog"_s, u"2/2 · E-posta adresini doğrula"_s,
                                             u"Hesabı etkinleştir"_s,
                                             u"Kod e-posta adresinize gönderildi. Bu pencereyi kapatmadan kodunuzu "
                                             u"yapıştırabilir veya yeniden gönderebilirsiniz."_s);
            auto *expiry = new QLabel(u"Geçerlilik sonu: "_s + syncLocalDateTime(expiresAt));
            expiry->setObjectName(u"sync-registration-expiry"_s);
            dialog->content()->addWidget(expiry);
            const auto code = addCodeField(
                dialog, u"sync-registration-code"_s, u"12 karakterli doğrulama kodu"_s, {},
                [](const QString &value) -> std::optional<QString> {
                    if (value.trimmed().size() == 12)
                        return std::nullopt;
                    return u"E-postadaki 12 karakterli kodu girin."_s;
                },
                u"sync-registration-paste"_s, canContinue);
            code->field->edit()->setMaxLength(12);
            auto *resend = new QPushButton(u"Kodu yeniden gönder"_s);
            resend->setObjectName(u"sync-registration-resend"_s);
            resend->setFlat(true);
            resend->setAutoDefault(false);
            dialog->content()->addWidget(resend, 0, Qt::AlignRight);
            QObject::connect(resend, &QPushButton::clicked, dialog, [pop] { pop({.resend = true, .code = {}}); });
            const auto submit = [code, canContinue, pop] {
                if (!canContinue() || !code->field->validate())
                    return;
                pop({.resend = false, .code = code->field->text().trimmed()});
            };
            dialog->confirmButton()->setObjectName(u"sync-registration-submit"_s);
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, submit);
            QObject::connect(code->field->edit(), &QLineEdit::returnPressed, dialog, submit);
            return dialog;
        },
        std::move(answered));
}

void showSyncPairingCodeDialog(QWidget *context, SyncCanContinue canContinue,
                               std::function<void(std::optional<QString>)> answered)
{
    showOrvelDialog<QString>(
        context,
        [canContinue](QWidget *root, DialogPop<QString> pop) {
            AlertDialog *dialog = codeDialog(
                root, u"sync-pair-dialog"_s, u"Bu cihazı Orvel Sync’e bağla"_s, u"Orvel Sync’e bağla"_s,
                u"1. Hesabın açık olduğu diğer cihazda Ayarlar > Orvel Sync > Cihaz eşleştir yolunu açın. 2. "
                u"Oluşturulan tek kullanımlık kodu bu ekrana yapıştırın."_s);
            const auto code = addCodeField(
                dialog, u"sync-pair-code"_s, u"Tek kullanımlık eşleme kodu"_s,
                u"Kod yalnızca bir cihaz için ve kısa süre geçerlidir."_s,
                [](const QString &value) -> std::optional<QString> {
                    if (!value.trimmed().isEmpty())
                        return std::nullopt;
                    return u"Diğer cihazda oluşturulan eşleme kodunu girin."_s;
                },
                u"sync-pair-paste"_s, canContinue);
            const auto submit = [code, canContinue, pop] {
                if (!canContinue() || !code->field->validate())
                    return;
                pop(code->field->text().trimmed());
            };
            dialog->confirmButton()->setObjectName(u"sync-pair-submit"_s);
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, submit);
            QObject::connect(code->field->edit(), &QLineEdit::returnPressed, dialog, submit);
            return dialog;
        },
        std::move(answered));
}

} // namespace orvel
