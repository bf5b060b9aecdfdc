/*
 * Asks the user to check an address before it leaves the app, then hands it to the launcher the
 * host supplied. The link is parsed once, at construction; one that does not parse still gets a
 * dialog, with a message in place of the address and the open button off. Pressing that button
 * first asks isCurrent, then starts launch and locks the dialog until the callback answers.
 * Success closes it with true, failure shows an error and allows another try. _opening, _stale,
 * _address and _errorText hold the state, and _refresh turns them into what is seen.
 */
#include "features/shared/document/dialogs/creator_document_link_dialog.h"

#include "features/shared/recovery/recovery_dialog_frame.h"
#include "services/document_link/document_link_launcher.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Upper bound, not a fixed width: over a window 400 pixels wide the dialog becomes 400 wide.
constexpr int kLinkDialogWidth = 520;

class CreatorDocumentLinkDialog : public QDialog {
public:
    CreatorDocumentLinkDialog(QWidget *root, CreatorDocumentLinkDialogConfig config, DialogPop<bool> pop)
        : QDialog(root), _config(std::move(config)), _pop(std::move(pop)), _address(documentLinkUri(_config.link))
    {
        setObjectName(u"creator-document-link-dialog"_s);
        setWindowTitle(u"Bağlantıyı aç"_s);
        auto *title = new QLabel(u"Bağlantıyı aç"_s);
        QFont large = title->font();
        large.setPixelSize(20);
        title->setFont(large);
        const bool mail = _address && _address->scheme() == u"mailto"_s;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto *kind = new QLabel(mail ? u"Bu adres e-posta uygulamasına gönderilecek. Orvel e-posta göndermez."_s
                                     : u"Bu adres Orvel dışında, tarayıcınızda veya ilgili uygulamada açılacak."_s);
        kind->setObjectName(u"creator-link-kind"_s);
        kind->setWordWrap(true);
        column->addWidget(kind);
        auto *address = new QLabel(_address ? _address->toString() : u"Bu bağlantı desteklenmiyor veya geçersiz."_s);
        address->setObjectName(u"creator-link-address"_s);
        // Plain text keeps markup characters in an address literal, so the label shows the address
        // itself and not a rendering of it.
        address->setTextFormat(Qt::PlainText);
        address->setWordWrap(true);
        address->setLayoutDirection(Qt::LeftToRight);
        address->setTextInteractionFlags(_address ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                  : Qt::NoTextInteraction);
        column->addWidget(address);
        column->addWidget(recoveryDialogNote({}, u"Açmadan önce adresi kontrol edin. Önizleme indirilmez; adrese belge, "
                                                 u"hesap veya Sync bilgileri eklenmez."_s));
        _error = recoveryDialogNote(u"creator-link-error"_s, {});
        showAsRecoveryError(*_error);
        column->addWidget(_error);
        QScrollArea *scroll = recoveryScrollArea(content);

        _cancel = new QPushButton(u"Vazgeç"_s);
        _cancel->setObjectName(u"creator-link-cancel"_s);
        styleTextDialogAction(*_cancel);
        connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
        _open = new QPushButton;
        _open->setObjectName(u"creator-link-open"_s);
        _open->setIconSize({18, 18});
        styleFilledDialogAction(*_open, false);
        connect(_open, &QPushButton::clicked, this, [this] { _openLink(); });

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 24, 24, 20);
        outer->setSpacing(16);
        outer->addWidget(title);
        outer->addWidget(scroll, 1);
        outer->addLayout(dialogActionRow({_cancel, _open}));
        content->adjustSize();
        // Asks for the full content height but leaves 200 pixels of the window for everything
        // else. With 300 pixels of content, a window 600 high gives 300; one 250 high gives
        // max(80, 50) = 80, and the content scrolls.
        scroll->setMinimumHeight(std::min(content->sizeHint().height(), std::max(80, root->height() - 200)));
        resize(std::min(kLinkDialogWidth, root->width()), sizeHint().height());
        _refresh();
    }

    // The cancel button and Escape both end up here. They are ignored while a launch runs, so the
    // dialog stays until there is an answer to show.
    void reject() override
    {
        if (!_opening)
            QDialog::reject();
    }

private:
    void _openLink()
    {
        if (_opening || _stale || !_address)
            return;
        // Checked at the press, since the document can change while the dialog is open. Nothing
        // sets _stale back to false, so from here on the user can just close the dialog and choose
        // the link again.
        if (!_config.isCurrent()) {
            _stale = true;
            _errorText = u"Belge veya seçim değişti. Bağlantıyı yeniden seçip açın."_s;
            _refresh();
            return;
        }
        // Raised before launch is called, so that an answer arriving inside that call still has
        // the last word on _opening.
        _opening = true;
        _errorText.reset();
        _refresh();
        // The answer can come after the dialog was destroyed; the QPointer is null then and the
        // callback touches nothing.
        const QPointer<CreatorDocumentLinkDialog> alive(this);
        _config.launch(_config.link, [alive](std::optional<bool> opened, std::exception_ptr failure) {
            if (!alive)
                return;
            alive->_opening = false;
            // An exception, an empty answer and a plain false all count as not opened.
            if (!failure && opened.value_or(false)) {
                alive->_pop(true);
                return;
            }
            alive->_errorText =
                u"Bağlantı açılamadı. Uygun bir tarayıcı veya e-posta uygulaması olduğundan emin olun."_s;
            alive->_refresh();
        });
    }

    void _refresh()
    {
        _error->setVisible(_errorText.has_value());
        _error->setText(_errorText.value_or(QString()));
        _cancel->setEnabled(!_opening);
        _open->setText(_opening ? u"Açılıyor…"_s : u"Aç"_s);
        _open->setIcon(orvelIcon(_opening ? OrvelIcon::schedule : OrvelIcon::share, OrvelTheme::onPrimary()));
        _open->setEnabled(!_opening && !_stale && _address.has_value());
    }

    // _address is parsed from _config.link in the initializer list, after config was moved in, so
    // _config has to stay declared before _address.
    CreatorDocumentLinkDialogConfig _config;
    DialogPop<bool> _pop;
    const std::optional<QUrl> _address;
    bool _opening = false;
    bool _stale = false;
    std::optional<QString> _errorText;
    QLabel *_error;
    QPushButton *_cancel;
    QPushButton *_open;
};

} // namespace

// The builder moves config into the dialog, so it is mutable and good for one call. An empty
// result, from a dialog closed without an answer, reaches onResult as false.
QDialog *showCreatorDocumentLinkDialog(QWidget *context, CreatorDocumentLinkDialogConfig config,
                                       std::function<void(bool opened)> onResult)
{
    return showOrvelDialog<bool>(
        context,
        [config = std::move(config)](QWidget *root, DialogPop<bool> pop) mutable -> QDialog * {
            return new CreatorDocumentLinkDialog(root, std::move(config), std::move(pop));
        },
        [onResult = std::move(onResult)](std::optional<bool> opened) { onResult(opened.value_or(false)); });
}

} // namespace orvel
