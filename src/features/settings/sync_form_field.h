#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace orvel {

class AlertDialog;

// A labelled text field of the account dialogs, with its help text and, once the form was
// submitted, its validator's message under it.
class SyncFormField : public QWidget {
public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    SyncFormField(const QString &name, const QString &label, const QString &help = {}, Validator validator = {},
                  QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QString text() const { return _edit->text(); }
    // Runs the validator; shows its message (or clears it) and says whether the text passed.
    bool validate();
    // A password field: obscured.
    void obscure() { _edit->setEchoMode(QLineEdit::Password); }

private:
    QLineEdit *_edit;
    QLabel *_error;
    Validator _validator;
};

// One form of the account dialogs: its fields, validated together on submit; the first field
// added takes the focus.
struct SyncFormDialog {
    AlertDialog *dialog;
    std::vector<SyncFormField *> fields;

    SyncFormField *add(SyncFormField *field);
    bool validate() const;
    // "Vazgeç" closes without an answer; the confirming button gives `answer` a valid form only.
    void answersWith(std::function<void()> answer) const;
};

} // namespace orvel
