/*
 * Presents the updater's state as one sentence and one button whose meaning depends on that state.
 * Impl::show derives the text, icon, enabled flag and an "installs" property from a state, once at
 * construction and again on each reported change. The click handler reads the property back to
 * choose between installing and checking.
 */
#include "features/update/update_settings_row.h"

#include "core/platform/build_info.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/settings_row.h"
#include "providers/container/provider_container.h"
#include "providers/update/update_providers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// readyToInstall is not among these, so the button stays enabled in that state.
bool isWorking(UpdateStatus status)
{
    return status == UpdateStatus::checking || status == UpdateStatus::downloading || status == UpdateStatus::verifying
           || status == UpdateStatus::installing;
}

// Rounds to the nearest percent, so 0.996 already reads 100%.
QString percent(double progress) { return QString::number(std::lround(progress * 100)) + u'%'; }

} // namespace

QString updateStatusSentence(const UpdateState &state, const QString &version)
{
    // Without a default case, a compiler can warn when a new status lacks a sentence. A failure
    // leaves the switch for the last return, which prefers the failure's own message to the
    // general one.
    switch (state.status) {
    case UpdateStatus::idle:
        return u"Sürüm %1 · otomatik kontrol açık"_s.arg(version);
    case UpdateStatus::checking:
        return u"Güncellemeler denetleniyor…"_s;
    case UpdateStatus::upToDate:
        return u"Güncelsiniz."_s;
    case UpdateStatus::updateAvailable:
        return u"Orvel "_s + (state.manifest ? state.manifest->latestVersion.toString() : QString()) + u" hazır."_s
               + (state.mandatory ? u" Zorunlu güncelleme."_s : QString());
    case UpdateStatus::downloading:
        return u"Güncelleme indiriliyor · "_s + percent(state.progress);
    case UpdateStatus::verifying:
        return u"Installer doğrulanıyor…"_s;
    case UpdateStatus::readyToInstall:
        return u"Güncelleme kuruluma hazır."_s;
    case UpdateStatus::installing:
        return u"Güncelleme kuruluyor…"_s;
    case UpdateStatus::failed:
        break;
    }
    return state.failure ? state.failure->message : u"Kontrol başarısız oldu."_s;
}

struct UpdateSettingsRow::Impl {
    const ProviderContainer &container;
    SettingsRow *row = nullptr;
    QPushButton *button = nullptr;
    ProviderSubscription subscription;

    explicit Impl(const ProviderContainer &c) : container(c) {}

    // Needs `row` and `button` to be set, which the constructor does before the first call.
    void show(const UpdateState &state)
    {
        const auto controller = container.controller(updateControllerProvider);
        row->setSubtitle(updateStatusSentence(state, buildVersionText()));
        const QColor ink = button->palette().color(QPalette::ButtonText);
        // A release that this controller cannot install still appears in the sentence, but the
        // button remains a check.
        const bool install = state.status == UpdateStatus::updateAvailable && controller->canInstall();
        button->setEnabled(!isWorking(state.status));
        button->setText(install ? u"Güncelle"_s : u"Güncellemeleri denetle"_s);
        button->setIcon(isWorking(state.status) ? QIcon(busyCirclePixmap(16, 2, ink))
                        : install              ? orvelIcon(OrvelIcon::arrowDown, ink)
                                               : orvelIcon(OrvelIcon::restart, ink));
        // Set together with the label, so a click does what the button says at that moment.
        button->setProperty("installs", install);
    }
};

UpdateSettingsRow::UpdateSettingsRow(const ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _impl(std::make_unique<Impl>(container))
{
    setObjectName(u"updateSettingsRow"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _impl->button = new QPushButton;
    _impl->button->setObjectName(u"updateSettingsAction"_s);
    _impl->button->setFixedHeight(46);
    _impl->row = new SettingsRow(OrvelIcon::arrowDown, u"Güncellemeler"_s, {}, _impl->button);
    layout->addWidget(_impl->row);
    connect(_impl->button, &QPushButton::clicked, this, [this] {
        const auto controller = _impl->container.controller(updateControllerProvider);
        if (_impl->button->property("installs").toBool())
            controller->downloadAndInstall();
        else
            controller->check(true);
    });
    // Fills the row at once; the subscription below handles later changes.
    _impl->show(container.read(updateControllerProvider));
    _impl->subscription =
        container.listen(updateControllerProvider, [this](const UpdateState &state) { _impl->show(state); });
}

// Impl is complete only in this source, and unique_ptr needs that to delete it.
UpdateSettingsRow::~UpdateSettingsRow() = default;

} // namespace orvel
