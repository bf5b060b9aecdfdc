/*
 * Shows an account attempt whose outcome is still unknown and lets the user check it again or go
 * on locally. The host listens to the account controller and swaps its child for the recovery
 * panel while the state carries a recovery. The panel listens to the editor gate and passes its
 * button presses to the controller. It takes no result from those calls; changes come back through
 * the two listeners. In both classes `_follow` brings the widgets in line with the current state,
 * so it can be called at any time and repeatedly.
 */
#include "features/settings/sync_account_recovery_panel.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QLabel *centredText(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Filled buttons carry the main action of a step, text buttons the alternatives beside it.
QPushButton *panelButton(const QString &name, const QString &text, bool filled)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    if (filled)
        styleFilledDialogAction(*button, false);
    else
        styleTextDialogAction(*button);
    return button;
}

} // namespace

// Creates the widgets of both steps at once and leaves it to `_follow` to show the right ones. The
// message label starts empty and gets its text from the `_follow` call at the end, which therefore
// has to come after all widgets exist.
SyncAccountRecoveryPanel::SyncAccountRecoveryPanel(std::shared_ptr<SyncAccountController> controller,
                                                   std::shared_ptr<EditorTransitionCoordinator> editors,
                                                   SyncAccountRecoveryInfo recovery, QWidget *parent)
    : QWidget(parent), _controller(std::move(controller)), _editors(std::move(editors)), _recovery(std::move(recovery))
{
    setObjectName(u"sync-recovery-panel"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *icon = new OrvelIconLabel(OrvelIcon::eventBusy, ThemeInk::error, 32);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    _message = centredText(u"sync-recovery-message"_s, {});
    column->addWidget(_message);
    column->addWidget(centredText(u"sync-recovery-note"_s,
                                  u"Açık çalışma bu cihazda korunur. Parola, oturum anahtarı ve özel günlük bu ekranda "
                                  u"gösterilmez."_s));
    _retry = panelButton(u"sync-recovery-retry-local"_s, u"Yalnız yerel tamamlanmayı denetle"_s, true);
    _retry->setIcon(orvelIcon(OrvelIcon::restart, palette().color(QPalette::HighlightedText)));
    column->addWidget(_retry, 0, Qt::AlignHCenter);
    _chooseLocal = panelButton(u"sync-recovery-choose-local"_s, u"Bulut bağlantısını kapat, yerelde devam et"_s, false);
    column->addWidget(_chooseLocal, 0, Qt::AlignHCenter);
    _warning = centredText(
        u"sync-recovery-local-warning"_s,
        u"Bu seçim sunucudaki işlemi geri almaz veya silindiğini kanıtlamaz. Yerel kanonik içerik/profil korunur; "
        u"bulut gönderimleri kapanır. Sonucu belirsiz cihaz işlemi nedeniyle aynı cihazda yeni bulut girişi ayrıca "
        u"sınırlı kalabilir."_s);
    column->addWidget(_warning);
    _confirmLocal = panelButton(u"sync-recovery-confirm-local"_s, u"Anladım; yalnız yerel bağlantıyı kapat"_s, true);
    column->addWidget(_confirmLocal, 0, Qt::AlignHCenter);
    _back = panelButton(u"sync-recovery-cancel-local"_s, u"Bu seçimden vazgeç"_s, false);
    column->addWidget(_back, 0, Qt::AlignHCenter);
    _progress = new QProgressBar;
    _progress->setObjectName(u"sync-recovery-progress"_s);
    // A range from 0 to 0 makes QProgressBar show a busy indicator without a percentage, as the
    // length of a retry is not known.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    column->addWidget(_progress);

    // The controller and the gate outlive the panel, which never waits on their answers.
    connect(_retry, &QPushButton::clicked, this, [this] { _controller->retryAccountRecovery(); });
    // Only turns to the second step: the warning and its two buttons appear, and the controller is
    // not called until `_confirmLocal` is pressed.
    connect(_chooseLocal, &QPushButton::clicked, this, [this] {
        _confirmingLocalExit = true;
        _follow();
    });
    connect(_confirmLocal, &QPushButton::clicked, this, [this] { _controller->continueLocallyAfterUnknownResult(); });
    connect(_back, &QPushButton::clicked, this, [this] {
        _confirmingLocalExit = false;
        _follow();
    });
    // The listener captures `this`, so its id is kept for the destructor to remove it.
    _listener = _editors->addListener([this] { _follow(); });
    _follow();
}

// Without this the gate, which is shared and can live on, would call into a destroyed panel.
SyncAccountRecoveryPanel::~SyncAccountRecoveryPanel() { _editors->removeListener(_listener); }

void SyncAccountRecoveryPanel::setRecovery(const SyncAccountRecoveryInfo &recovery)
{
    // The kinds have to be compared before `_recovery` is overwritten, otherwise they would always
    // be equal. An update of the same kind, such as a new message, leaves a user who is reading
    // the warning at that step.
    if (recovery.kind != _recovery.kind)
        _confirmingLocalExit = false;
    _recovery = recovery;
    _follow();
}

void SyncAccountRecoveryPanel::_follow()
{
    const bool retrying = _editors->isRetrying();
    // The gate's listener also ends up here when only the retry state has changed. Comparing first
    // keeps the same message from being announced again each time.
    if (_message->text() != _recovery.message) {
        _message->setText(_recovery.message);
        _message->setAccessibleName(_recovery.message);
        // Announced like a live region: whoever cannot see the panel hears what happened.
        QAccessibleEvent announcement(_message, QAccessible::Alert);
        QAccessible::updateAccessibility(&announcement);
    }
    _retry->setEnabled(!retrying);
    const bool offerExit = _recovery.allowLocalExit;
    // The first choice and the confirmation exclude each other. With an exit allowed,
    // `_confirmingLocalExit` false shows only `_chooseLocal`, and true shows the warning,
    // `_confirmLocal` and `_back`. Without an allowed exit all four are hidden, whatever the flag
    // says.
    _chooseLocal->setVisible(offerExit && !_confirmingLocalExit);
    _warning->setVisible(offerExit && _confirmingLocalExit);
    _confirmLocal->setVisible(offerExit && _confirmingLocalExit);
    _back->setVisible(offerExit && _confirmingLocalExit);
    for (QPushButton *button : {_chooseLocal, _confirmLocal, _back})
        button->setEnabled(!retrying);
    _progress->setVisible(retrying);
}

// The layout makes `child` a child widget of the host, which then owns it. `_follow` runs once
// right away, so a recovery that is already pending shows without waiting for the next change.
SyncAccountRecoveryHost::SyncAccountRecoveryHost(std::shared_ptr<SyncAccountController> controller,
                                                 std::shared_ptr<EditorTransitionCoordinator> editors, QWidget *child,
                                                 QWidget *parent)
    : QWidget(parent), _controller(std::move(controller)), _editors(std::move(editors)), _child(child)
{
    setObjectName(u"sync-recovery-host"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_child);
    _listener = _controller->addListener([this] { _follow(); });
    _follow();
}

// Runs before the base class deletes the child widgets, so no account change can reach a
// half-destroyed host. A panel still open is deleted after the host's own members are gone; it
// holds its own shared pointers and can still unregister from the gate.
SyncAccountRecoveryHost::~SyncAccountRecoveryHost() { _controller->removeListener(_listener); }

void SyncAccountRecoveryHost::_follow()
{
    const std::optional<SyncAccountRecoveryInfo> &recovery = _controller->state().recovery;
    // Account changes without a recovery come through here as well. With no panel open, deleting
    // the null pointer does nothing and the child simply stays visible.
    if (!recovery) {
        delete _panel;
        _panel = nullptr;
        _child->show();
        return;
    }
    // The open panel is updated, not rebuilt, because a new one would lose the step the user has
    // reached.
    if (_panel) {
        _panel->setRecovery(*recovery);
        return;
    }
    _child->hide();
    _panel = new SyncAccountRecoveryPanel(_controller, _editors, *recovery, this);
    layout()->addWidget(_panel);
    _panel->show();
}

} // namespace orvel
