#include "features/settings/sync_form_field.h"

#include "features/shared/widgets/alert_dialog.h"
#include "ui/theme/orvel_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

SyncFormField::SyncFormField(const QString &name, const QString &label, const QString &help, Validator validator,
                             QWidget *parent)
    : QWidget(parent), _edit(new QLineEdit), _error(new QLabel), _validator(std::move(validator))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label);
    caption->setBuddy(_edit);
    _edit->setObjectName(name);
    _edit->setAccessibleName(label);
    column->addWidget(caption);
    column->addWidget(_edit);
    if (!help.isEmpty()) {
        auto *hint = new QLabel(help);
        hint->setWordWrap(true);
        hint->setStyleSheet(u"color: %1;"_s.arg(OrvelTheme::of(palette()).colors().mutedText.name()));
        column->addWidget(hint);
    }
    _error->setObjectName(name + u"-error"_s);
    _error->setWordWrap(true);
    _error->setStyleSheet(u"color: %1;"_s.arg(OrvelTheme::of(palette()).error().name()));
    _error->hide();
    column->addWidget(_error);
}

bool SyncFormField::validate()
{
    const std::optional<QString> message = _validator ? _validator(_edit->text()) : std::nullopt;
    _error->setText(message.value_or(QString()));
    _error->setVisible(message.has_value());
    return !message;
}

SyncFormField *SyncFormDialog::add(SyncFormField *field)
{
    dialog->content()->addWidget(field);
    fields.push_back(field);
    if (fields.size() == 1)
        field->edit()->setFocus();
    return field;
}

void SyncFormDialog::answersWith(std::function<void()> answer) const
{
    QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [form = *this, answer = std::move(answer)] {
        if (form.validate())
            answer();
    });
}

bool SyncFormDialog::validate() const
{
    bool valid = true;
    for (SyncFormField *field : fields)
        valid = field->validate() && valid;
    return valid;
}

} // namespace orvel
