/*
 * Lays out an icon, two lines of text and a flat button in one row, and connects the button to the
 * highlights dialog. The click opens the dialog at once; the seen mark waits for the callback that
 * runs after it has closed.
 */
#include "features/update/release_highlights_settings_row.h"

#include "providers/container/provider_container.h"
#include "providers/shell/preference_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/update/release_highlights_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

ReleaseHighlightsSettingsRow::ReleaseHighlightsSettingsRow(const ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"releaseHighlightsSettingsRow"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(14);
    row->addWidget(new OrvelIconLabel(OrvelIcon::sparkle, palette().color(QPalette::WindowText), 22));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *title = new QLabel(u"Bu sürümde neler yeni?"_s);
    auto *subtitle = new QLabel(u"Sürüm yeniliklerini ve güncellemeleri yeniden görüntüle."_s);
    subtitle->setWordWrap(true);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(title);
    lines->addWidget(subtitle);
    // The stretch gives the texts all spare width, which keeps the button at the right edge and
    // lets the subtitle wrap.
    row->addLayout(lines, 1);
    // The accent as text: the amber itself would not read on the light theme's card.
    auto *open = new QPushButton(orvelIcon(OrvelIcon::article, ThemeInk::accentText), u"Görüntüle"_s);
    open->setObjectName(u"releaseHighlightsSettingsOpen"_s);
    open->setFlat(true);
    open->setStyleSheet(u"QPushButton { background: transparent; border: none; color: palette(link); padding: 6px 10px; }"_s);
    row->addWidget(open);
    // The container is held by reference in both lambdas, so it must outlive the row and an open
    // dialog. The row may go first: the QPointer is then null and nothing is marked.
    connect(open, &QPushButton::clicked, this, [this, &container] {
        showReleaseHighlights(this, [row = QPointer(this), &container] {
            if (row)
                container.controller(releaseHighlightsControllerProvider)->markSeen();
        });
    });
}

} // namespace orvel
