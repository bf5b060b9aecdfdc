#pragma once

#include "domain/models/task.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace orvel {

// The bar under a task row that adds its subtasks one after another: Enter or the arrow button
// submits the trimmed text, clears the field at once and keeps the focus there for the next one;
// Escape or the close button closes it.
class TaskRowInlineSubtaskBar : public QWidget {
public:
    using Done = std::function<void(std::optional<QString> failure)>;
    using Submit = std::function<void(const Task &parent, const QString &title, Done done)>;
    using Close = std::function<void(const Task &parent)>;

    TaskRowInlineSubtaskBar(const Task &task, Submit submit, Close close, QWidget *parent = nullptr);

    // The same task as rebuilt by a later build.
    void setTask(const Task &task) { _task = task; }
    const Task &task() const { return _task; }
    QLineEdit *field() const { return _field; }
    QToolButton *submitButton() const { return _submitButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The field leaves Escape to its parent: here.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _submit();
    void _close();

    Task _task;
    Submit _onSubmit;
    Close _onClose;
    QLineEdit *_field;
    QToolButton *_closeButton;
    QToolButton *_submitButton;
};

} // namespace orvel
