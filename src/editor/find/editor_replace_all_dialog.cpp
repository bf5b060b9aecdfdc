/*
 * Builds a confirmation dialog from texts the caller supplies and reports the user's decision
 * through a callback. The constructor only lays out the widgets and wires the buttons; the
 * presenting function shows the dialog and returns at once. Either button ends the dialog, and the
 * signal sent at its end carries the result to the caller.
 */
#include "editor/find/editor_replace_all_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvel {

EditorReplaceAllDialog::EditorReplaceAllDialog(const EditorReplaceAllConfirmation &confirmation, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"creator-replace-confirmation"_s);
    setWindowTitle(confirmation.title);
    auto *const layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);

    auto *const title = new QLabel(confirmation.title, this);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);

    auto *const body = new QScrollArea(this);
    body->setFrameShape(QFrame::NoFrame);
    // The label takes the width of the viewport, so its text wraps there and a long body scrolls
    // only downwards.
    body->setWidgetResizable(true);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *const text = new QLabel(confirmation.text, body);
    // Left to itself, QLabel guesses the format, and text that looks like HTML would be rendered
    // instead of shown as written.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setWidget(text);

    auto *const cancel = new QPushButton(confirmation.cancelLabel, this);
    cancel->setFlat(true);
    auto *const confirm = new QPushButton(confirmation.confirmLabel, this);
    confirm->setObjectName(u"creator-replace-all-confirm"_s);
    confirm->setDefault(true);
    confirm->setStyleSheet(u"QPushButton { background: palette(highlight); color: palette(highlighted-text);"
                           u" border: none; border-radius: 4px; padding: 6px 16px; }"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    auto *const buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);

    layout->addWidget(title);
    layout->addWidget(body, 1);
    layout->addLayout(buttons);
    setMinimumWidth(400);
}

void presentEditorReplaceAllDialog(QWidget *context, const EditorReplaceAllConfirmation &confirmation,
                                   std::function<void(bool confirmed)> answer)
{
    // `context` must not be null. Its window becomes the parent, which is the window that the
    // modality below blocks.
    auto *const dialog = new EditorReplaceAllDialog(confirmation, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Accepting, rejecting and pressing Escape all arrive here, so one connection covers them. The
    // callback moves into the lambda because open() returns before the user has decided.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    dialog->open();
}

} // namespace orvel
