#include "features/shared/widgets/choice_menu.h"

#include <QMenu>

namespace orvel {

QMenu *showChoiceMenu(QWidget *parent, const QString &name, const std::vector<ChoiceMenuEntry> &entries,
                      QPoint globalPosition, std::function<void(int value)> chosen)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    // Deleted later, so an entry's trigger, which comes after the menu hid, still finds it.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    for (const ChoiceMenuEntry &entry : entries) {
        if (entry.dividerBefore)
            menu->addSeparator();
        QAction *action = menu->addAction(entry.label);
        QObject::connect(action, &QAction::triggered, menu, [chosen, value = entry.value] { chosen(value); });
    }
    menu->popup(globalPosition);
    return menu;
}

} // namespace orvel
