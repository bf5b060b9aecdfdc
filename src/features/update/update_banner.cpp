/*
 * Shows the updater's state as a strip that is rebuilt whole rather than patched. Each change of
 * the update state calls Impl::rebuild, which hides the banner or replaces its content with
 * widgets chosen by status and width class; resizeEvent calls it again when the width class
 * changes. Button clicks go to the update controller or open the notes dialog, and the resulting
 * state changes return through the same subscription.
 */
#include "features/update/update_banner.h"

#include "features/shared/widgets/busy_circle.h"
#include "features/update/release_highlights_dialog.h"
#include "features/update/release_notes_dialog.h"
#include "providers/container/provider_container.h"
#include "providers/shell/preference_providers.h"
#include "providers/update/update_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/thin_progress_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

// The banner's three layouts by its width.
enum class BannerWidth { narrow, medium, wide };

namespace {

// Both limits belong to the larger layout: 520 is wide, 519 and 360 are medium, 359 is narrow.
BannerWidth bannerWidthFor(int width)
{
    return width >= 520 ? BannerWidth::wide : width >= 360 ? BannerWidth::medium : BannerWidth::narrow;
}

// True only for a release on offer, so the notes leave the banner once the download starts. After
// a true result the manifest may be dereferenced; openNotes and notesSummary rely on that.
bool hasNotes(const UpdateState &state)
{
    return state.status == UpdateStatus::updateAvailable && state.manifest && !state.manifest->releaseNotes.isEmpty();
}

// The button carries no text, so the tip doubles as its accessible name. It has no parent until a
// layout takes it in.
QToolButton *iconButton(const QString &name, OrvelIcon icon, const QString &tip, const QColor &ink)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(orvelIcon(icon, ink));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The text also decides visibility: rebuild hides the banner when this returns an empty string, so
// a status that should be seen needs its own case here.
QString updateBannerTitle(const UpdateState &state)
{
    switch (state.status) {
    case UpdateStatus::updateAvailable:
        return u"Orvel "_s + (state.manifest ? state.manifest->latestVersion.toString() : QString()) + u" hazır"_s;
    case UpdateStatus::downloading:
        return u"Güncelleme indiriliyor"_s;
    case UpdateStatus::verifying:
        return u"Güncelleme doğrulanıyor"_s;
    case UpdateStatus::readyToInstall:
        return u"Güncelleme kuruluma hazır"_s;
    case UpdateStatus::installing:
        return u"Güncelleme kuruluyor"_s;
    default:
        return {};
    }
}

// Holds what outlives a rebuild. `content` is the root of everything visible and is replaced as a
// whole; `shownWidth` is the width class it was last built for and stays empty until the first
// visible build. The container is a reference and must outlive the banner.
struct UpdateBanner::Impl {
    UpdateBanner &banner;
    const ProviderContainer &container;
    ProviderSubscription subscription;
    QWidget *content = nullptr;
    std::optional<BannerWidth> shownWidth;

    Impl(UpdateBanner &owner, const ProviderContainer &c) : banner(owner), container(c) {}

    void rebuild();
    QWidget *notesSummary(const UpdateState &state, bool compact);
    QWidget *actions(const UpdateState &state, BannerWidth width);
    void openNotes();
};

void UpdateBanner::Impl::openNotes()
{
    // Reads the state at the time of the click, as it may have moved on since the button was
    // built; without notes to show, nothing opens.
    const UpdateState &state = container.read(updateControllerProvider);
    if (!hasNotes(state))
        return;
    // The callbacks carry the container's address instead of `this`, so they still work if the
    // banner is destroyed while a dialog is open.
    const ProviderContainer *c = &container;
    showReleaseNotesDialog(
        &banner, state.manifest->releaseNotes, state.manifest->latestVersion.toString(),
        [c] { c->controller(updateControllerProvider)->downloadAndInstall(); },
        [c](QWidget *navigator) {
            showReleaseHighlights(navigator, [c] { c->controller(releaseHighlightsControllerProvider)->markSeen(); });
        });
}

// Needs a state for which hasNotes is true, since it dereferences the manifest unchecked. Compact
// form, used below the wide layout, has fewer lines and no button of its own; actions supplies an
// icon button there instead.
QWidget *UpdateBanner::Impl::notesSummary(const UpdateState &state, bool compact)
{
    auto *box = new QWidget;
    box->setAccessibleName(u"Sürüm notları"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QStringList firstTwo;
    // mid stops at the end of the list, so a release with a single note gives one line.
    for (const QString &note : state.manifest->releaseNotes.mid(0, 2))
        firstTwo << u"• "_s + note;
    auto *summary = new QLabel(firstTwo.join(u'\n'));
    summary->setObjectName(u"updateBannerNotes"_s);
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    // With the height capped below, top alignment makes overlong text lose its end rather than its
    // beginning.
    summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QFont small = summary->font();
    small.setPixelSize(12);
    summary->setFont(small);
    // Caps the label at whole lines after wrapping: at a line spacing of 15 px that is 30 px when
    // compact and 90 px when wide.
    summary->setMaximumHeight(QFontMetrics(small).lineSpacing() * (compact ? 2 : 6));
    column->addWidget(summary);
    if (!compact) {
        auto *open = new QPushButton(orvelIcon(OrvelIcon::article, OrvelTheme::primary()),
                                     u"Sürüm notlarını görüntüle (%1)"_s.arg(state.manifest->releaseNotes.size()));
        open->setObjectName(u"openReleaseNotes"_s);
        open->setFlat(true);
        open->setStyleSheet(u"QPushButton { color: palette(link); border: none; padding: 2px 0; text-align: left; }"_s);
        QObject::connect(open, &QPushButton::clicked, &banner, [this] { openNotes(); });
        column->addWidget(open, 0, Qt::AlignLeft);
    }
    return box;
}

// Picks the right-hand part by status: buttons for an offer, a ring while installing, and the
// percentage in the remaining visible states. The box is returned without a parent for rebuild to
// place.
QWidget *UpdateBanner::Impl::actions(const UpdateState &state, BannerWidth width)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const ProviderContainer *c = &container;
    if (state.status == UpdateStatus::updateAvailable) {
        if (width == BannerWidth::wide) {
            auto *later = new QPushButton(u"Sonra"_s);
            later->setObjectName(u"updateBannerLater"_s);
            later->setFlat(true);
            // A mandatory update keeps the button visible but disabled, so it cannot be put off
            // from here.
            later->setEnabled(!state.mandatory);
            auto *update = new QPushButton(u"Güncelle"_s);
            update->setObjectName(u"updateBannerUpdate"_s);
            update->setStyleSheet(u"QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 14px; }"_s.arg(
                OrvelTheme::primary().name(), OrvelTheme::onPrimary().name()));
            row->addWidget(later);
            row->addWidget(update);
            QObject::connect(later, &QPushButton::clicked, &banner, [c] { c->controller(updateControllerProvider)->dismiss(); });
            QObject::connect(update, &QPushButton::clicked, &banner,
                             [c] { c->controller(updateControllerProvider)->downloadAndInstall(); });
            return box;
        }
        const QColor ink = banner.palette().color(QPalette::ButtonText);
        // Shares its object name with the text button in notesSummary. The two never exist
        // together: that one is built in the wide layout, this one in the others.
        if (hasNotes(state)) {
            auto *notes = iconButton(u"openReleaseNotes"_s, OrvelIcon::article, u"Sürüm notlarını görüntüle"_s, ink);
            QObject::connect(notes, &QToolButton::clicked, &banner, [this] { openNotes(); });
            row->addWidget(notes);
        }
        auto *later = iconButton(u"updateBannerLater"_s, OrvelIcon::schedule, u"Sonra"_s, ink);
        later->setEnabled(!state.mandatory);
        auto *update = iconButton(u"updateBannerUpdate"_s, OrvelIcon::arrowDown, u"Güncelle"_s, OrvelTheme::primary());
        row->addWidget(later);
        row->addWidget(update);
        QObject::connect(later, &QToolButton::clicked, &banner, [c] { c->controller(updateControllerProvider)->dismiss(); });
        QObject::connect(update, &QToolButton::clicked, &banner,
                         [c] { c->controller(updateControllerProvider)->downloadAndInstall(); });
        return box;
    }
    if (state.status == UpdateStatus::installing) {
        auto *spinner = new QLabel;
        spinner->setObjectName(u"updateBannerSpinner"_s);
        spinner->setPixmap(busyCirclePixmap(18, 2, OrvelTheme::primary()));
        row->addWidget(spinner);
        return box;
    }
    // Progress is a fraction, rounded to the nearest percent: 0.426 shows as 43%.
    auto *percent = new QLabel(QString::number(std::lround(state.progress * 100)) + u'%');
    percent->setObjectName(u"updateBannerPercent"_s);
    row->addWidget(percent);
    return box;
}

void UpdateBanner::Impl::rebuild()
{
    const UpdateState &state = container.read(updateControllerProvider);
    const QString title = updateBannerTitle(state);
    // Deleting the old content also removes it from the banner's layout and takes its child
    // widgets along. The pointer is cleared because the hidden case returns without setting a new
    // one.
    delete content;
    content = nullptr;
    banner.setVisible(!title.isEmpty());
    if (title.isEmpty())
        return;
    const BannerWidth width = bannerWidthFor(banner.width());
    // Kept for resizeEvent, which compares later widths with it.
    shownWidth = width;
    content = new QWidget(&banner);
    banner.layout()->addWidget(content);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(state.status == UpdateStatus::installing ? OrvelIcon::arrowDown : OrvelIcon::sparkle,
                                    OrvelTheme::primary(), 22));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(u"updateBannerTitle"_s);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::DemiBold);
    titleLabel->setFont(bold);
    texts->addWidget(titleLabel);
    if (hasNotes(state))
        texts->addWidget(notesSummary(state, width != BannerWidth::wide));
    if (state.status == UpdateStatus::downloading) {
        auto *bar = new ThinProgressBar;
        bar->setObjectName(u"updateBannerProgress"_s);
        bar->setRange(0, 1000);
        // Thousandths give the bar finer steps than the label: 0.426 sets 426.
        bar->setValue(int(std::lround(state.progress * 1000)));
        texts->addWidget(bar);
    }
    row->addLayout(texts, 1);
    outer->addLayout(row);
    // Only the offer's buttons need a line of their own in the narrow layout; the ring and the
    // percentage stay beside the title.
    if (width == BannerWidth::narrow && state.status == UpdateStatus::updateAvailable)
        outer->addWidget(actions(state, width), 0, Qt::AlignRight);
    else
        row->addWidget(actions(state, width), 0, Qt::AlignVCenter);
}

UpdateBanner::UpdateBanner(const ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _impl(std::make_unique<Impl>(*this, container))
{
    setObjectName(u"updateBanner"_s);
    // Must exist before the first rebuild, which adds the content through banner.layout().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    _impl->subscription = container.listen(updateControllerProvider, [this](const UpdateState &) { _impl->rebuild(); });
    _impl->rebuild();
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
UpdateBanner::~UpdateBanner() = default;

void UpdateBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only across a limit: going from 400 to 500 px keeps the content, from 500 to 530 px
    // replaces it. Before the first visible build there is nothing to compare.
    if (_impl->shownWidth && *_impl->shownWidth != bannerWidthFor(width()))
        _impl->rebuild();
}

void UpdateBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = OrvelTheme::primary();
    tint.setAlphaF(0.08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // The tinted panel is inset by 4 px, less than the layout's margins of 14 and 10 px, so the
    // content lies inside it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 10, 10);
}

} // namespace orvel
