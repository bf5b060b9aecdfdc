/*
 * Builds the modal dialogs of the sync account flows: verifying an e-mail address, changing or
 * resetting a password, deleting the account and showing a pairing code. Each function hands
 * showOrvelDialog a builder that creates an AlertDialog, fills it and returns it. The builder's
 * `pop` closes the dialog with a value, which reaches the caller's `answered` callback as an
 * optional. No request to the server is made here; the callers act on the answers. Codes and
 * addresses are trimmed before they are handed over, passwords are passed on exactly as typed.
 */
#include "features/settings/sync_account_dialogs.h"

#include "features/settings/sync_audit_events.h"
#include "features/settings/sync_form_field.h"
#include "features/settings/sync_password_validator.h"
#include "features/shared/widgets/alert_dialog.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The label is created without a parent, so the caller has to add it to a dialog's layout, which
// then takes it over. Word wrap keeps the long Turkish sentences from widening the dialog.
QLabel *dialogText(const QString &text, const QString &name = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

void showSyncVerificationCodeDialog(QWidget *context, std::function<void(std::optional<QString>)> answered)
{
    showOrvelDialog<QString>(
        context,
        [](QWidget *root, DialogPop<QString> pop) {
            auto *dialog = new AlertDialog(root, u"E-postayı doğrula"_s, u"Vazgeç"_s, u"Doğrula"_s);
            dialog->setObjectName(u"sync-verify-email-dialog"_s);
            dialog->content()->addWidget(dialogText(u"E-posta adresinize gönderilen 12 karakterli kodu girin."_s));
            auto *code = new SyncFormField(u"sync-verify-email-code"_s, u"Doğrulama kodu"_s);
            // The prompt speaks of 12 characters but the field takes 16, so a pasted code with up
            // to four blanks around it still fits whole; `close` then trims the blanks away.
            code->edit()->setMaxLength(16);
            dialog->content()->addWidget(code);
            code->edit()->setFocus();
            // A blank code is no answer: the flow ends without asking the server.
            const auto close = [dialog, code, pop] {
                const QString trimmed = code->text().trimmed();
                if (trimmed.isEmpty())
                    dialog->reject();
                else
                    pop(trimmed);
            };
            // Return in the field and the confirm button share `close`, so both treat a blank code
            // alike. The dialog is the context object of the connections, which therefore end with
            // it, and the captured raw pointers are not used after it is gone.
            QObject::connect(code->edit(), &QLineEdit::returnPressed, dialog, close);
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, close);
            return dialog;
        },
        std::move(answered));
}

void showSyncPasswordChangeDialog(QWidget *context, std::function<void(std::optional<SyncPasswordChange>)> answered)
{
    showOrvelDialog<SyncPasswordChange>(
        context,
        [](QWidget *root, DialogPop<SyncPasswordChange> pop) {
            SyncFormDialog form{new AlertDialog(root, u"Parolayı değiştir"_s, u"Vazgeç"_s, u"Değiştir"_s), {}};
            form.dialog->setObjectName(u"sync-change-password-dialog"_s);
            SyncFormField *current = form.add(new SyncFormField(u"sync-change-password-current"_s, u"Mevcut parola"_s,
                                                                {}, syncPasswordValidator));
            current->obscure();
            SyncFormField *replacement = form.add(new SyncFormField(
                u"sync-change-password-new"_s, u"Yeni parola"_s, {},
                [current](const QString &text) -> std::optional<QString> {
                    // The general rule comes first, so a text that breaks it gets the rule's
                    // message even when it also equals the current password. The comparison reads
                    // the other field at the moment of the check: with the same acceptable text in
                    // both fields the rule passes and the "farklı olmalı" message is returned. A
                    // nullopt means the text is accepted.
                    if (const auto rule = syncPasswordValidator(text))
                        return rule;
                    if (text == current->text())
                        return u"Yeni parola mevcut paroladan farklı olmalı."_s;
                    return std::nullopt;
                }));
            replacement->obscure();
            // The fields are read when this callback runs, not when it is set up, so the answer
            // holds what was typed last. Neither text is trimmed, since a blank at either end can
            // belong to a password.
            form.answersWith(
                [current, replacement, pop] { pop(SyncPasswordChange{current->text(), replacement->text()}); });
            return form.dialog;
        },
        std::move(answered));
}

void showSyncResetEmailDialog(QWidget *context, std::function<void(std::optional<QString>)> answered)
{
    showOrvelDialog<QString>(
        context,
        [](QWidget *root, DialogPop<QString> pop) {
            SyncFormDialog form{new AlertDialog(root, u"Parolayı yenile"_s, u"Vazgeç"_s, u"Kod gönder"_s), {}};
            form.dialog->setObjectName(u"sync-reset-email-dialog"_s);
            SyncFormField *email = form.add(new SyncFormField(
                u"sync-reset-email"_s, u"E-posta"_s, {}, [](const QString &text) -> std::optional<QString> {
                    // Only the presence of an "@" is checked here: " a@b " passes and "ab" gets
                    // the message. Whether the address exists is not decided in this dialog.
                    if (text.trimmed().contains(u'@'))
                        return std::nullopt;
                    return u"Geçerli bir e-posta adresi girin."_s;
                }));
            // Trimmed just as in the validator, so the text that was checked is the text that is
            // sent on.
            form.answersWith([email, pop] { pop(email->text().trimmed()); });
            return form.dialog;
        },
        std::move(answered));
}

void showSyncNewPasswordDialog(QWidget *context, std::function<void(std::optional<SyncPasswordReset>)> answered)
{
    showOrvelDialog<SyncPasswordReset>(
        context,
        [](QWidget *root, DialogPop<SyncPasswordReset> pop) {
            SyncFormDialog form{new AlertDialog(root, u"Yeni parola belirle"_s, u"Vazgeç"_s, u"Parolayı yenile"_s), {}};
            form.dialog->setObjectName(u"sync-reset-password-dialog"_s);
            // A blank code is answered with a message here, unlike in the verification dialog,
            // where a blank code counts as cancelling. The check trims first, so a field of spaces
            // is blank too.
            SyncFormField *code = form.add(new SyncFormField(
                u"sync-reset-code"_s, u"E-postadaki kod"_s, {}, [](const QString &text) -> std::optional<QString> {
                    if (!text.trimmed().isEmpty())
                        return std::nullopt;
                    return u"Doğrulama kodunu girin."_s;
                }));
            code->edit()->setMaxLength(16);
            SyncFormField *password =
                form.add(new SyncFormField(u"sync-reset-new-password"_s, u"Yeni parola"_s, {}, syncPasswordValidator));
            password->obscure();
            // The two fields are treated differently on purpose of their content: blanks around a
            // code are leftovers of copying, while those in a password are part of it.
            form.answersWith(
                [code, password, pop] { pop(SyncPasswordReset{code->text().trimmed(), password->text()}); });
            return form.dialog;
        },
        std::move(answered));
}

// This dialog wires its buttons by hand instead of through SyncFormDialog, so it has to run the
// field's validation itself before it answers.
void showSyncAccountDeletionDialog(QWidget *context, std::function<void(std::optional<QString>)> answered)
{
    showOrvelDialog<QString>(
        context,
        [](QWidget *root, DialogPop<QString> pop) {
            auto *dialog = new AlertDialog(root, u"Orvel Sync hesabı silinsin mi?"_s, u"Vazgeç"_s, u"Kalıcı olarak sil"_s);
            dialog->setObjectName(u"sync-delete-dialog"_s);
            auto *text = new QLabel(u"Sunucudaki hesap, cihaz oturumları ve bulut verileri kalıcı olarak silinir. Bu "
                                    u"cihazdaki yerel veriler otomatik olarak kaldırılmaz."_s);
            text->setWordWrap(true);
            dialog->content()->addWidget(text);
            auto *password =
                new SyncFormField(u"sync-delete-password"_s, u"Onaylamak için parolanız"_s, {}, syncPasswordValidator);
            password->obscure();
            dialog->content()->addWidget(password);
            dialog->confirmButton()->setObjectName(u"sync-delete-submit"_s);
            // The theme's error colour marks the confirm button as the destructive choice. It is
            // taken from the palette of `root`, the widget the dialog is built over.
            dialog->confirmButton()->setStyleSheet(u"background: %1;"_s.arg(OrvelTheme::of(root->palette()).error().name()));
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [password, pop] {
                // When validation fails nothing is popped and the dialog stays open, so a password
                // that breaks the rule never reaches `answered`.
                if (password->validate())
                    pop(password->text());
            });
            password->edit()->setFocus();
            return dialog;
        },
        std::move(answered));
}

// The lambdas copy `code` and `canContinue`, since the buttons are pressed later, when the
// caller's reference may no longer be valid. The dialog has no result of interest: the bool given
// to `pop` only closes it, and the last callback ignores it.
void showSyncPairingCodeShownDialog(QWidget *context, const SyncPairingCode &code, SyncCanContinue canContinue)
{
    showOrvelDialog<bool>(
        context,
        [code, canContinue](QWidget *root, DialogPop<bool> pop) {
            auto *dialog = new AlertDialog(root, u"Yeni cihazı eşleştir"_s, u"Kopyala"_s, u"Tamam"_s);
            dialog->setObjectName(u"sync-pairing-code-dialog"_s);
            dialog->content()->addWidget(dialogText(u"Diğer cihazda Ayarlar > Orvel Sync > Bu cihazı kodla eşleştir "
                                                    u"yolunu açıp bu tek kullanımlık kodu girin:"_s));
            QLabel *shown = dialogText(code.code, u"sync-pairing-code"_s);
            // Selectable by mouse and keyboard, so the code can also be taken by hand without the
            // copy button.
            shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            QFont large = shown->font();
            large.setPixelSize(22);
            large.setBold(true);
            shown->setFont(large);
            dialog->content()->addWidget(shown);
            dialog->content()->addWidget(dialogText(
                u"Kod "_s + syncLocalDateTime(code.expiresAt) + u" tarihine kadar geçerli."_s, u"sync-pairing-expiry"_s));
            // The cancel slot of the AlertDialog serves as the copy button here. It is therefore
            // not connected to reject as in the other dialogs.
            QPushButton *copy = dialog->cancelButton();
            copy->setObjectName(u"sync-pairing-copy"_s);
            copy->setIcon(orvelIcon(OrvelIcon::copy, dialog->palette().color(QPalette::ButtonText)));
            QPointer<QDialog> open(dialog);
            QObject::connect(copy, &QPushButton::clicked, dialog, [open, code, canContinue, pop] {
                // `canContinue` is asked twice because setting the clipboard emits signals that
                // can run other code in between. The first check guards the copying; the second,
                // together with the QPointer, makes sure that the dialog still exists and the flow
                // still holds before `pop`. If the first check already fails, the clipboard keeps
                // its content.
                if (canContinue())
                    QApplication::clipboard()->setText(code.code);
                if (open && canContinue())
                    pop(true);
            });
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
            return dialog;
        },
        [](std::optional<bool>) {});
}

} // namespace orvel
