#include "editor/find/editor_find_field.h"

#include "editor/search/editor_text_search.h"

#include <QInputMethodEvent>
#include <QValidator>

namespace orvel {
namespace {

// One for every find field of the process.
class SearchTextValidator : public QValidator {
public:
    State validate(QString &input, int &) const override
    {
        return isEditorSearchTextValid(input) ? Acceptable : Invalid;
    }
};

const QValidator *searchTextValidator()
{
    static const SearchTextValidator validator;
    return &validator;
}

} // namespace

EditorFindField::EditorFindField(QWidget *parent) : QLineEdit(parent)
{
    setValidator(searchTextValidator());
}

void EditorFindField::inputMethodEvent(QInputMethodEvent *event)
{
    QLineEdit::inputMethodEvent(event);
    _composing = !event->preeditString().isEmpty();
}

void EditorFindField::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus commits whatever the input method held.
    _composing = false;
    QLineEdit::focusOutEvent(event);
}

} // namespace orvel
