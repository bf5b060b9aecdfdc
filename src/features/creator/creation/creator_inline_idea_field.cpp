/*
 * Runs one submission at a time: Enter reaches _submit(), which locks the field around the
 * callback and resets it afterwards.
 */
#include "features/creator/creation/creator_inline_idea_field.h"

#include "core/utils/text.h"
#include "ui/widgets/orvel_icons.h"

#include <QPointer>

namespace orvel {

CreatorInlineIdeaField::CreatorInlineIdeaField(const QString &key, const QString &hint,
                                               std::function<void(const QString &)> submit, QWidget *parent)
    : QLineEdit(parent), _onSubmit(std::move(submit))
{
    setObjectName(key);
    setPlaceholderText(hint);
    setMinimumHeight(40);
    addAction(orvelIcon(OrvelIcon::lightBulb, palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
    connect(this, &QLineEdit::returnPressed, this, [this] { _submit(); });
}

void CreatorInlineIdeaField::_submit()
{
    const QString title = trimUnicode(text());
    if (_busy || title.isEmpty())
        return;
    _busy = true;
    setEnabled(false);
    // The callback may delete this field, so no member may be touched after it until this pointer
    // has been checked.
    const QPointer<CreatorInlineIdeaField> alive(this);
    // The page may rebuild around the field while it stores the idea.
    _onSubmit(title);
    if (!alive)
        return;
    _busy = false;
    // Enabling comes before setFocus() because a disabled widget cannot take the focus.
    setEnabled(true);
    clear();
    setFocus();
}

} // namespace orvel
