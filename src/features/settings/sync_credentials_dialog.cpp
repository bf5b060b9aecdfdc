#include "features/settings/sync_credentials_dialog.h"

#include "features/settings/sync_form_field.h"
#include "features/settings/sync_password_validator.h"
#include "features/shared/widgets/alert_dialog.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {

QString syncPrivacyPolicyAddress() { return u"https://orvel.app/gizlilik"_s; }

namespace {

QDialog *buildCredentialsDialog(QWidget *root, const QString &title, const QString &actionLabel, bool legal,
                                DialogPop<SyncCredentials> pop)
{
    auto *dialog = new AlertDialog(root, legal ? u"1/2 · "_s + title : title, u"Vazgeç"_s, actionLabel);
    dialog->setObjectName(u"sync-credentials-dialog"_s);
    dialog->setFixedWidth(520);
    auto *email = new SyncFormField(u"sync-credentials-email"_s, u"E-posta"_s,
                                    u"Hesabınız ve Sync bildirimleri için kullanılır."_s,
                                    [](const QString &text) -> std::optional<QString> {
                                        if (text.contains(u'@'))
                                            return std::nullopt;
                                        return u"Geçerli bir e-posta girin."_s;
                                    });
    auto *password = new SyncFormField(u"sync-credentials-password"_s, u"Parola"_s,
                                       u"En az 12 karakterlik bir parola cümlesi kullanın."_s,
                                       [](const QString &text) { return syncPasswordValidator(text); });
    password->obscure();
    dialog->content()->addWidget(email);
    dialog->content()->addWidget(password);

    QCheckBox *privacy = nullptr;
    QCheckBox *crossBorder = nullptr;
    if (legal) {
        auto *note = new QLabel(u"Orvel Sync (Bulut), sınırlı sayıda kullanıcı için 1 Ocak 2027’ye kadar ücretsizdir."_s);
        note->setObjectName(u"sync-credentials-free-note"_s);
        note->setWordWrap(true);
        QFont semiBold = note->font();
        semiBold.setWeight(QFont::DemiBold);
        note->setFont(semiBold);
        dialog->content()->addWidget(note);
        // A heading over what follows, not the start of a sentence the address would end.
        auto *heading = new QLabel(u"Hesap oluşturmadan önce"_s);
        heading->setObjectName(u"sync-credentials-privacy-heading"_s);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        dialog->content()->addWidget(heading);
        auto *address = new QLabel(u"<a href=\"%1\">%1</a>"_s.arg(syncPrivacyPolicyAddress().toHtmlEscaped()));
        address->setObjectName(u"sync-credentials-privacy-address"_s);
        address->setTextFormat(Qt::RichText);
        address->setTextInteractionFlags(Qt::TextBrowserInteraction);
        QObject::connect(address, &QLabel::linkActivated, address,
                         [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
        dialog->content()->addWidget(address);
        auto *copy = new QPushButton(orvelIcon(OrvelIcon::copy, dialog->palette().color(QPalette::ButtonText)),
                                     u"Adresi kopyala"_s);
        copy->setObjectName(u"sync-credentials-copy-address"_s);
        copy->setFlat(true);
        copy->setAutoDefault(false);
        dialog->content()->addWidget(copy, 0, Qt::AlignLeft);
        QObject::connect(copy, &QPushButton::clicked, dialog, [dialog] {
            QApplication::clipboard()->setText(syncPrivacyPolicyAddress());
            SnackBarOverlay::of(dialog->parentWidget()).showMessage(u"Gizlilik politikası adresi kopyalandı."_s, 4000ms);
        });
        privacy = new QCheckBox(u"KVKK aydınlatma metni sunuldu, okudum"_s);
        privacy->setObjectName(u"sync-credentials-privacy"_s);
        crossBorder = new QCheckBox(u"Verilerimin yurt dışına aktarılmasını onaylıyorum."_s);
        crossBorder->setObjectName(u"sync-credentials-cross-border"_s);
        dialog->content()->addWidget(privacy);
        dialog->content()->addWidget(crossBorder);
    }
    const auto complete = [privacy, crossBorder] {
        return !privacy || (privacy->isChecked() && crossBorder->isChecked());
    };
    QPushButton *confirm = dialog->confirmButton();
    confirm->setObjectName(u"sync-credentials-submit"_s);
    confirm->setEnabled(complete());
    for (QCheckBox *box : {privacy, crossBorder})
        if (box)
            QObject::connect(box, &QCheckBox::toggled, confirm, [confirm, complete] { confirm->setEnabled(complete()); });
    const auto submit = [=] {
        if (!complete())
            return;
        const bool emailValid = email->validate();
        const bool passwordValid = password->validate();
        if (!emailValid || !passwordValid)
            return;
        pop(SyncCredentials{
            .email = email->text().trimmed(),
            .password = password->text(),
            .privacyNoticeAcknowledged = privacy && privacy->isChecked(),
            .crossBorderTransferNoticeAcknowledged = crossBorder && crossBorder->isChecked(),
        });
    };
    QObject::connect(confirm, &QPushButton::clicked, dialog, submit);
    QObject::connect(password->edit(), &QLineEdit::returnPressed, dialog, submit);
    QObject::connect(email->edit(), &QLineEdit::returnPressed, password->edit(), [password] { password->edit()->setFocus(); });
    QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
    email->edit()->setFocus();
    return dialog;
}

} // namespace

void showSyncCredentialsDialog(QWidget *context, const QString &title, const QString &actionLabel,
                               std::function<void(std::optional<SyncCredentials>)> answered,
                               bool requireLegalAcknowledgements)
{
    showOrvelDialog<SyncCredentials>(
        context,
        [=](QWidget *root, DialogPop<SyncCredentials> pop) {
            return buildCredentialsDialog(root, title, actionLabel, requireLegalAcknowledgements, std::move(pop));
        },
        std::move(answered));
}

} // namespace orvel
