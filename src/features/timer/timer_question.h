#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace orvel {

// A question of the timer's screens, named `name`: the title, the message ("<name>-text"),
// "Vazgeç" ("<name>-cancel") and the confirm button ("<name>-confirm"). `answered` hears true
// only for the confirm button; closing it any other way is a no.
void askTimerQuestion(QWidget *page, const QString &name, const QString &title, const QString &message,
                      const QString &confirmText, std::function<void(bool yes)> answered);

} // namespace orvel
