/*
 * Shows a one-line field with submit and close buttons inside it, for adding subtasks to the task
 * it holds. It creates nothing itself: the submit callback gets the task, the trimmed title and a
 * function that reports failure, and the close callback gets the task. Enter and the arrow button
 * share _submit, while Escape and the close button share _close. No layout manages the buttons, so
 * each resize places them again.
 */
#include "features/tasks/tree/task_row_inline_subtask_bar.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "core/utils/text.h"
#include "features/shared/document/text_styles.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr int kTaskRowSubtaskBarHeight = 32;
constexpr int kTaskRowSubtaskBarButton = 28;
constexpr int kTaskRowSubtaskBarButtonsInset = 2;

} // namespace

TaskRowInlineSubtaskBar::TaskRowInlineSubtaskBar(const Task &task, Submit submit, Close close, QWidget *parent)
    : QWidget(parent), _task(task), _onSubmit(std::move(submit)), _onClose(std::move(close))
{
    const QString id = QString::number(task.id().value_or(0));
    _field = new QLineEdit(this);
    _field->setObjectName(u"subtask-input-"_s + id);
    _field->setPlaceholderText(u"Alt görev ekle"_s);
    _field->setFont(smallBodyFont(font()));
    _field->setFixedHeight(kTaskRowSubtaskBarHeight);
    _field->addAction(orvelIcon(OrvelIcon::indentArrow, OrvelTheme::of(palette()).colors().mutedText),
                      QLineEdit::LeadingPosition);
    // Keeps typed text from running under the two buttons: 2 * 28 + 2 = 58 pixels stay free on the
    // right.
    _field->setTextMargins(0, 0, 2 * kTaskRowSubtaskBarButton + kTaskRowSubtaskBarButtonsInset, 0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_field);

    // The field is the parent of both buttons, so they lie on top of it and move with it.
    _closeButton = new OrvelIconButton(OrvelIcon::close, u"Alt görev eklemeyi kapat"_s, _field, kTaskRowSubtaskBarButton);
    _submitButton = new OrvelIconButton(OrvelIcon::arrowUp, u"Alt görev ekle"_s, _field, kTaskRowSubtaskBarButton);
    _submitButton->setObjectName(u"subtask-submit-"_s + id);
    for (QToolButton *button : {_closeButton, _submitButton}) {
        button->setFixedSize(kTaskRowSubtaskBarButton, kTaskRowSubtaskBarButton);
        button->setStyleSheet(u"QToolButton { border: none; background: transparent; padding: 0; }"
                              "QToolButton:hover { background: rgba(127, 127, 127, 40); border-radius: 14px; }"_s);
        button->setIconSize(QSize(16, 16));
    }
    connect(_field, &QLineEdit::returnPressed, this, [this] { _submit(); });
    connect(_submitButton, &QToolButton::clicked, this, [this] { _submit(); });
    connect(_closeButton, &QToolButton::clicked, this, [this] { _close(); });
    // Giving focus to the bar puts the cursor in the field.
    setFocusProxy(_field);
}

void TaskRowInlineSubtaskBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The field fills the bar, so the bar's size places the buttons inside the field's right end.
    const int top = (height() - kTaskRowSubtaskBarButton) / 2;
    // At a width of 300 this is 298, which puts the submit button at 270 and the close button at
    // 242. Both fit in the 58 pixels left free by the text margin.
    const int right = width() - kTaskRowSubtaskBarButtonsInset;
    _submitButton->move(right - kTaskRowSubtaskBarButton, top);
    _closeButton->move(right - 2 * kTaskRowSubtaskBarButton, top);
}

void TaskRowInlineSubtaskBar::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Escape closes the bar; with a modifier such as Shift it goes on like any other
    // key.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepting the key stops it from travelling on to parent widgets that may react to Escape
    // too.
    event->accept();
    _close();
}

void TaskRowInlineSubtaskBar::_close()
{
    // The bar does not hide or delete itself; removing it is left to the callback.
    if (_onClose)
        _onClose(_task);
}

void TaskRowInlineSubtaskBar::_submit()
{
    const QString title = trimEcma(_field->text());
    // Text made only of white space submits nothing and stays in the field.
    if (title.isEmpty())
        return;
    // The field is emptied before the callback runs, so the next title can be typed while this one
    // is being saved; title holds its own copy.
    _field->clear();
    _field->setFocus();
    if (!_onSubmit)
        return;
    // The answer may come after the bar is deleted. The guarded pointer is null then, and the
    // failure is not shown.
    QPointer<TaskRowInlineSubtaskBar> shown(this);
    _onSubmit(_task, title, [shown](std::optional<QString> failure) {
        if (shown && failure)
            SnackBarOverlay::of(shown).showMessage(u"Alt görev eklenemedi: "_s + *failure, 4s);
    });
}

} // namespace orvel
