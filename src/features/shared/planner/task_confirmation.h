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
    // Whether Return confirms: only for a change that can be undone (a move to the trash);
    // before anything lost for good Return answers no, as "Vazgeç" does.
    bool returnConfirms = false;
};

// Asks over the window of `context` with "Vazgeç" beside the filled confirm button, the focus on
// the one Return presses; `onAnswer` gets true only for the confirm button (a dismissal answers
// no).
QDialog *showTaskConfirmation(QWidget *context, const TaskConfirmation &question, std::function<void(bool)> onAnswer);

} // namespace orvel
