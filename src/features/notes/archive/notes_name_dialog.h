#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orvel {

// What the name dialog asks: its title, the field's label, the text it starts with and the
// confirm button's label.
struct NotesNameRequest {
    QString title;
    QString fieldLabel;
    QString initialText;
    QString confirmLabel;
};

// The store's own rule for note titles and folder names, on the trimmed text: the message that
// refuses it, or none when it passes.
std::optional<QString> notesNameProblem(const QString &text);

// Asks for a name; `onResult` gets the confirmed name trimmed, or none when the dialog closed
// any other way. A name that breaks the rule keeps the dialog open with the message under the
// field.
void askForNotesName(QWidget *context, const NotesNameRequest &request,
                     std::function<void(std::optional<QString>)> onResult);

} // namespace orvel
