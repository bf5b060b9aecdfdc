#include "features/settings/sync_status_button.h"

#include "sync/config/sync_account_config.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

UiFuture<bool> runManualSyncAndRefreshPersistedViews(std::function<UiFuture<bool>()> run,
                                                     std::function<qint64()> applied, std::function<void()> refresh)
{
    const bool succeeded = co_await run();
    if (!succeeded)
        co_return false;
    if (applied() > 0)
        refresh();
    co_return true;
}

namespace {

QPixmap indicatorPixmap(const SyncStatusPresentation &p, const QPalette &palette)
{
    const QColor colour = syncStatusColor(palette, p.kind);
    QPixmap icon = orvelIconPixmap(p.icon, colour, 22);
    if (!syncStatusHasBadge(p.kind))
        return icon;
    // An 8 px dot with a 1.5 px ring of the surface colour over the top right corner.
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(OrvelTheme::of(palette).colors().surface, 1.5));
    painter.setBrush(colour);
    const double dpr = icon.devicePixelRatio();
    painter.drawEllipse(QRectF(icon.width() / dpr - 9, 1, 8, 8));
    return icon;
}

// Rebuilt on every state the controller publishes.
void fillStatusDialog(QDialog *dialog, const SyncAccountState &state, const SyncStatusPresentation &p)
{
    auto *column = static_cast<QVBoxLayout *>(dialog->layout());
    QWidget *old = dialog->findChild<QWidget *>(u"sync-status-body"_s, Qt::FindDirectChildrenOnly);
    delete old;
    // The window's own title says what the dialog says, not the program's name.
    dialog->setWindowTitle(p.title);
    auto *body = new QWidget(dialog);
    body->setObjectName(u"sync-status-body"_s);
    body->setMaximumWidth(420);
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QHBoxLayout;
    auto *icon = new OrvelIconLabel(p.icon, syncStatusInk(p.kind), 24);
    auto *title = new QLabel(p.title);
    title->setObjectName(u"sync-status-title"_s);
    QFont large = title->font();
    large.setPixelSize(20);
    title->setFont(large);
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    list->addLayout(heading);
    auto *detail = new QLabel(p.detail);
    detail->setObjectName(u"sync-status-detail"_s);
    detail->setWordWrap(true);
    list->addWidget(detail);
    if (state.progress) {
        list->addSpacing(16);
        auto *bar = new QProgressBar;
        bar->setObjectName(u"sync-status-progress"_s);
        bar->setRange(0, 100);
        bar->setTextVisible(false);
        bar->setValue(qRound(syncRunProgressValue(state.progress->phase) * 100));
        list->addWidget(bar);
    }
    if (!state.account) {
        list->addSpacing(12);
        auto *note = new QLabel(u"Orvel hesabı isteğe bağlıdır. Hesap açmadan kullanmaya devam edebilirsiniz."_s);
        note->setWordWrap(true);
        list->addWidget(note);
    }
    column->insertWidget(0, body);
    body->show();
    dialog->findChild<QPushButton *>(u"sync-status-open-settings"_s)
        ->setText(state.account ? u"Hesap ayarları"_s : u"Orvel Sync’i kur"_s);
    QPushButton *syncNow = dialog->findChild<QPushButton *>(u"sync-status-sync-now"_s);
    syncNow->setVisible(state.account.has_value());
    syncNow->setEnabled(p.canSyncNow);
}

} // namespace

SyncStatusButton::SyncStatusButton(std::shared_ptr<SyncAccountController> controller, Options options,
                                   QWidget *parent)
    : QToolButton(parent), _controller(std::move(controller)), _options(std::move(options))
{
    setObjectName(u"global-sync-status-button"_s);
    setAutoRaise(true);
    setToolButtonStyle(_options.compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (!SyncAccountConfig::enabled()) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    _listener = _controller->addListener([this] { _show(); });
    connect(this, &QToolButton::clicked, this, [this] { _openDialog(); });
    _show();
    _followConnectivity();
}

SyncStatusButton::~SyncStatusButton()
{
    if (_options.connectivity)
        _options.connectivity->listen({}, {});
    if (_listener)
        _controller->removeListener(_listener);
}

void SyncStatusButton::_followConnectivity()
{
    if (!_options.connectivity)
        return;
    QPointer<SyncStatusButton> button(this);
    // A source that cannot tell leaves the hint unknown, which the presentation counts as online.
    const auto current = _options.connectivity->current();
    current.whenDone([current, button] {
        if (button)
            button->setConnectivityHint(current.hasError() ? std::nullopt : std::optional(current.get()));
    });
    _options.connectivity->listen(
        [button](SyncConnectivityHint hint) {
            if (button)
                button->setConnectivityHint(hint);
        },
        [button] {
            if (button)
                button->setConnectivityHint(std::nullopt);
        });
}

void SyncStatusButton::setConnectivityHint(std::optional<SyncConnectivityHint> hint)
{
    _hint = hint;
    if (_listener)
        _show();
}

SyncStatusPresentation SyncStatusButton::presentation() const
{
    return SyncStatusPresentation::fromState(_controller->state(), _hint);
}

void SyncStatusButton::_show()
{
    const SyncStatusPresentation p = presentation();
    _showIcon(p);
    setIconSize(QSize(22, 22));
    setText(p.title);
    setToolTip(p.title);
    setAccessibleName(p.title);
    updateGeometry();
    if (_dialog && _dialog->isVisible())
        fillStatusDialog(_dialog, _controller->state(), p);
}

void SyncStatusButton::_showIcon(const SyncStatusPresentation &p) { setIcon(QIcon(indicatorPixmap(p, palette()))); }

void SyncStatusButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // The icon is a picture in the colours of the theme it was drawn in.
    if (event->type() == QEvent::PaletteChange && _listener)
        _showIcon(presentation());
}

void SyncStatusButton::_openDialog()
{
    QPointer<SyncStatusButton> button(this);
    const auto openSettings = std::make_shared<bool>(false);
    showOrvelDialog<bool>(
        this,
        [button, openSettings](QWidget *root, DialogPop<bool> pop) {
            auto *dialog = new QDialog(root);
            dialog->setObjectName(u"global-sync-status-dialog"_s);
            auto *column = new QVBoxLayout(dialog);
            column->setContentsMargins(24, 24, 24, 20);
            auto *close = new QPushButton(u"Kapat"_s);
            styleTextDialogAction(*close);
            auto *settings = new QPushButton;
            settings->setObjectName(u"sync-status-open-settings"_s);
            styleTextDialogAction(*settings);
            auto *syncNow = new QPushButton(u"Şimdi eşitle"_s);
            syncNow->setObjectName(u"sync-status-sync-now"_s);
            styleFilledDialogAction(*syncNow, false);
            column->addLayout(dialogActionRow({close, settings, syncNow}));
            QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
            QObject::connect(settings, &QPushButton::clicked, dialog, [pop, openSettings] {
                *openSettings = true;
                pop(true);
            });
            QObject::connect(syncNow, &QPushButton::clicked, dialog, [button] {
                if (!button)
                    return;
                const std::shared_ptr<SyncAccountController> c = button->_controller;
                runManualSyncAndRefreshPersistedViews(
                    [c] { return c->syncNowRequestedByUser(); },
                    [button, c]() -> qint64 {
                        const auto &last = c->state().lastResult;
                        return button && last ? last->applied : 0;
                    },
                    [button] {
                        if (button && button->_options.refreshPersistedViews)
                            button->_options.refreshPersistedViews();
                    });
            });
            button->_dialog = dialog;
            fillStatusDialog(dialog, button->_controller->state(), button->presentation());
            return dialog;
        },
        [button, openSettings](std::optional<bool>) {
            if (*openSettings && button && button->_options.onOpenSettings)
                button->_options.onOpenSettings();
        });
}

} // namespace orvel
