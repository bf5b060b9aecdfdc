/*
 * Lays out the choices of a signed-out user: a title, an introduction, three large cards and a
 * flat button for a forgotten password. An action can be pressed only if its callback is set and
 * the panel is not busy. Both are fixed at construction and there is no setter, so a change of the
 * busy state takes a new panel. After that only the direction of the cards changes, following the
 * panel's width.
 */
#include "features/settings/sync_account_entry_panel.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One selectable card; a button node labelled with its title and description.
QPushButton *entryAction(const QString &name, OrvelIcon icon, const QString &title, const QString &description,
                         const std::function<void()> &onPressed, bool emphasized, const QPalette &palette)
{
    // The button has no text of its own; what is seen are labels in a layout on top of it. That is
    // why the accessible name is put together from title and description, and why a minimum height
    // is set: a QPushButton derives its size hint from its own text and icon, not from a layout
    // inside it.
    auto *card = new QPushButton;
    card->setObjectName(name);
    card->setAccessibleName(title + u". "_s + description);
    // An empty callback means that the action is not on offer, and the card is shown disabled
    // instead of being left out.
    card->setEnabled(static_cast<bool>(onPressed));
    card->setMinimumHeight(96);
    const OrvelTheme &theme = OrvelTheme::of(palette);
    const QColor fill = emphasized ? mixColors(theme.colors().surface, OrvelTheme::primary(), 0.22)
                                   : mixColors(theme.colors().surface, theme.colors().outline, 0.25);
    card->setStyleSheet(u"QPushButton { text-align: left; border: 1px solid %1; border-radius: 12px; background: %2; "
                        u"padding: 12px; }"_s.arg(theme.colors().outline.name(), fill.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    auto *glyph = new QLabel;
    glyph->setPixmap(orvelIconPixmap(icon, palette.color(QPalette::Text), 24));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setWordWrap(true);
    auto *detail = new QLabel(description);
    detail->setWordWrap(true);
    detail->setStyleSheet(u"color: %1;"_s.arg(theme.colors().mutedText.name()));
    texts->addWidget(heading);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto *arrow = new QLabel;
    arrow->setPixmap(orvelIconPixmap(OrvelIcon::forward, theme.colors().mutedText, 18));
    row->addWidget(arrow);
    // The labels cover most of the card. Letting mouse events through makes hovering and clicking
    // on them reach the button underneath.
    for (QLabel *label : {glyph, heading, detail, arrow})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An empty std::function must not be connected, as calling it would throw
    // std::bad_function_call.
    if (onPressed)
        QObject::connect(card, &QPushButton::clicked, card, onPressed);
    return card;
}

} // namespace

SyncAccountEntryPanel::SyncAccountEntryPanel(bool busy, Actions actions, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"sync-entry-panel"_s);
    // Swaps the callback for an empty one while busy, so entryAction needs a single test for both
    // reasons to disable a card. With `busy` true and onSignIn set, the sign-in card gets an empty
    // function, is disabled and has no connection.
    const auto offered = [busy](const std::function<void()> &callback) {
        return busy ? std::function<void()>() : callback;
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new QLabel(u"Orvel Sync’i nasıl kullanmak istersiniz?"_s);
    title->setObjectName(u"sync-entry-title"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *intro = new QLabel(u"Görev, rutin ve çalışma kayıtlarınızı desteklenen cihazlarınızda sürdürün; çevrimdışı "
                             u"değişiklikler bağlantı gelince eşitlenir. Mevcut hesabınızla devam edin, yeni hesap "
                             u"oluşturun veya açık olan başka bir cihazdan tek kullanımlık kod alın."_s);
    intro->setWordWrap(true);
    intro->setStyleSheet(u"color: %1;"_s.arg(OrvelTheme::of(palette()).colors().mutedText.name()));
    column->addWidget(intro);
    // Starts stacked; resizeEvent picks the real direction as soon as the panel gets its size. The
    // equal stretch of 1 lets the cards share the space evenly in either direction.
    _cards = new QBoxLayout(QBoxLayout::TopToBottom);
    _cards->setSpacing(8);
    _cards->addWidget(entryAction(u"sync-entry-sign-in"_s, OrvelIcon::forward, u"Mevcut hesabımla giriş yap"_s,
                                  u"E-posta ve parolanızı kullanın."_s, offered(actions.onSignIn), true, palette()), 1);
    _cards->addWidget(entryAction(u"sync-entry-register"_s, OrvelIcon::add, u"Yeni hesap oluştur"_s,
                                  u"E-posta doğrulamasıyla başlayın."_s, offered(actions.onRegister), false, palette()), 1);
    _cards->addWidget(entryAction(u"sync-entry-pair"_s, OrvelIcon::devices, u"Bu cihazı kodla eşleştir"_s,
                                  u"Başka cihazdaki hesabı parolasız bağlayın."_s, offered(actions.onPair), false,
                                  palette()), 1);
    column->addLayout(_cards);
    auto *reset = new QPushButton(orvelIcon(OrvelIcon::lock, palette().color(QPalette::ButtonText)), u"Parolamı unuttum"_s);
    reset->setObjectName(u"sync-entry-reset-password"_s);
    reset->setFlat(true);
    // This button is not made by entryAction, so it tests `busy` and the callback itself.
    reset->setEnabled(!busy && actions.onResetPassword);
    if (actions.onResetPassword)
        connect(reset, &QPushButton::clicked, this, actions.onResetPassword);
    column->addWidget(reset, 0, Qt::AlignLeft);
}

void SyncAccountEntryPanel::resizeEvent(QResizeEvent *event)
{
    // width() is already the new width here. At 760 the cards stand in a row, at 759 they are
    // stacked; the same widgets stay in the layout and only its direction changes.
    QWidget::resizeEvent(event);
    _cards->setDirection(cardsInOneRow(width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

} // namespace orvel
