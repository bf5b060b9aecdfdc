#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace orvel {

struct ChoiceMenuEntry {
    QString label;
    int value = 0;
    // A divider above the entry sets apart what does more than the entries before it.
    bool dividerBefore = false;
};

// Pops up `entries` at `globalPosition` as a menu named `name` (its objectName); `chosen` gets the
// value of the entry picked, nothing happens when the menu closes otherwise. The menu deletes
// itself once hidden.
QMenu *showChoiceMenu(QWidget *parent, const QString &name, const std::vector<ChoiceMenuEntry> &entries,
                      QPoint globalPosition, std::function<void(int value)> chosen);

} // namespace orvel
