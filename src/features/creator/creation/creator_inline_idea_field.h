#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>

namespace orvel {

// A one-line idea entry: Enter hands the trimmed text to `submit` and, once it returned,
// clears the field and keeps the focus. A blank entry submits nothing and keeps its blanks; a
// second Enter while a submit runs does nothing.
class CreatorInlineIdeaField : public QLineEdit {
public:
    CreatorInlineIdeaField(const QString &key, const QString &hint, std::function<void(const QString &)> submit,
                           QWidget *parent = nullptr);

private:
    void _submit();

    std::function<void(const QString &)> _onSubmit;
    bool _busy = false;
};

} // namespace orvel
