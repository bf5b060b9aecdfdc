#pragma once

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvel {

// Asks for a routine task's new title, filled with `title`. `onResult` gets the new title
// trimmed, or nothing when the user backed out or dismissed the dialog; a blank title cannot
// be saved.
QDialog *showRoutineTaskEditDialog(QWidget *context, const QString &title,
                                   std::function<void(std::optional<QString>)> onResult);

// Asks whether a routine task goes for good; `onResult` gets true only for "Sil".
QDialog *showRoutineTaskDeleteDialog(QWidget *context, const QString &title, std::function<void(bool)> onResult);

} // namespace orvel
