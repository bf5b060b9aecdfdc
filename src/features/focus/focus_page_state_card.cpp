/*
 * Builds the two widgets that report the state of the page's data: a card in an error or a loading
 * form, and a banner with a text and a button. Both take a retry callback and hand it to the same
 * button helper, which runs it on a click. The card is fixed once built, while the banner is
 * reused: setMessage changes its text and shows or hides its button. The banner paints its own
 * ground.
 */
#include "features/focus/focus_page_state_card.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"
#include "features/focus/focus_page_colors.h"
#include "features/shared/widgets/dashboard_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kFocusStateIconSize = 28;
constexpr int kFocusBannerIconSize = 20;
constexpr int kFocusBannerRadius = 10;

// The button comes back without a parent; the layout it is added to gives it one. With the button
// as the connection's context, the callback lives no longer than the button.
QPushButton *focusStateTextButton(const QString &text, const QString &key, std::function<void()> action)
{
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    styleTextDialogAction(*button);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        // An empty std::function would throw when called, so a button without an action does
        // nothing.
        if (action)
            action();
    });
    return button;
}

} // namespace

FocusStateCard::FocusStateCard(Form form, std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    const bool error = form == Form::error;
    setObjectName(error ? u"focus-error-card"_s : u"focus-loading-card"_s);
    auto *icon = new OrvelIconLabel(error ? OrvelIcon::warning : OrvelIcon::history,
                                    error ? ThemedColor(ThemeInk::error) : ThemedColor(OrvelTheme::primary()),
                                    kFocusStateIconSize);
    icon->setObjectName(u"focus-state-icon"_s);
    icon->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(error ? u"Odak verileri yüklenemedi. Yerel veriler korunuyor."_s
                                  : u"Odak verileri yükleniyor…"_s);
    text->setObjectName(u"focus-state-text"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);

    auto *card = new DashboardCard;
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(24, 28, 24, 28);
    inside->setSpacing(12);
    inside->addWidget(icon, 0, Qt::AlignHCenter);
    inside->addWidget(text);
    // Only the error form uses `retry`; the loading form drops it.
    if (error)
        inside->addWidget(focusStateTextButton(u"Yeniden dene"_s, u"focus-retry"_s, std::move(retry)), 0,
                          Qt::AlignHCenter);

    // The same margins as the content the card stands in for.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 36);
    column->addWidget(card);
    // The stretch takes the spare height, so the card stays at the top at its own height.
    column->addStretch(1);
}

FocusStateBanner::FocusStateBanner(std::function<void()> retry, QWidget *parent)
    : QWidget(parent), _text(new QLabel), _retry(focusStateTextButton(u"Yenile"_s, u"focus-banner-retry"_s, std::move(retry)))
{
    setObjectName(u"focus-state-banner"_s);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(OrvelIcon::info, OrvelTheme::primary(), kFocusBannerIconSize));
    _text->setObjectName(u"focus-state-banner-text"_s);
    _text->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(_text, 1);
    // Adding the button to the row makes it a child of the banner, so showing it later in
    // setMessage does not open a window of its own.
    row->addWidget(_retry, 0, Qt::AlignVCenter);
}

void FocusStateBanner::setMessage(const QString &message, bool retries)
{
    _text->setText(message);
    _retry->setVisible(retries);
}

// The label is the only store of the message, so this returns what was last set there.
QString FocusStateBanner::message() const { return _text->text(); }

void FocusStateBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is worked out at each paint, so a new palette needs no stored brush to be
    // renewed.
    painter.setBrush(focusRaisedSurface(palette()));
    painter.drawRoundedRect(QRectF(rect()), kFocusBannerRadius, kFocusBannerRadius);
}

} // namespace orvel
