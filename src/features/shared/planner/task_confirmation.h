#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace orvel {

// The texts of a yes-or-no question before a lasting change to a task. Its widgets are
// named `name` followed by "-dialog", "-text", "-cancel" and "-confirm".
struct TaskConfirmation {
    QString name;
    QString title;
    QString text;
    QString confirmText;
};

// Asks over the window of `context` with "Vazgeç" beside the filled confirm button;
// `onAnswer` gets true only for the confirm button (a dismissal answers no).
QDialog *showTaskConfirmation(QWidget *context, const TaskConfirmation &question, std::function<void(bool)> onAnswer);

} // namespace orvel
