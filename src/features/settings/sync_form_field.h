#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace orvel {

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

} // namespace orvel
