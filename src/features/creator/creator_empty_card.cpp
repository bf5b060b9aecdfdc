/*
 * Stacks an icon, a title, a wrapped message and one button in a dashboard card, deriving the
 * object names from the content's key and taking the button's state from whether an action was
 * given.
 */
#include "features/creator/creator_empty_card.h"

#include "ui/theme/orvel_theme.h"
#include "features/shared/document/text_styles.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

CreatorEmptyCard::CreatorEmptyCard(Content content, QWidget *parent) : DashboardCard(parent)
{
    setObjectName(content.key);
    auto *icon = new OrvelIconLabel(content.icon, ThemeInk::accentText, 40);
    auto *title = new QLabel(content.title);
    title->setObjectName(content.key + u"-title"_s);
    title->setFont(mediumTitleFont(title->font()));
    auto *message = new QLabel(content.message);
    message->setObjectName(content.key + u"-message"_s);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setForegroundRole(QPalette::PlaceholderText);
    _button = new QPushButton(orvelIcon(OrvelIcon::add, palette().color(QPalette::ButtonText)), content.buttonLabel);
    _button->setObjectName(content.key + u"-action"_s);
    // Has to be read before the action is moved into the connection below, since a moved-from
    // std::function may be empty. Connecting is skipped without an action, as calling an empty
    // function would throw.
    _button->setEnabled(bool(content.action));
    if (content.action)
        connect(_button, &QPushButton::clicked, this, std::move(content.action));
    // Installed on the card, the layout makes it the parent of the widgets created above without
    // one.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(message);
    column->addWidget(_button, 0, Qt::AlignHCenter);
}

} // namespace orvel
