/*
 * Two inputs drive the field: text changes and keys. Each text change cancels an earlier Escape,
 * drops the picks if the text is blank and rebuilds the suggestion list; a key or a click then
 * takes a row, which rewrites the text and so runs that same path once more before the pick is
 * recorded. The list is a child of the window, not of the field, and is created when first needed,
 * so the field has to place, hide and delete it itself.
 */
#include "features/tasks/quick_add/task_quick_add_field.h"

#include "ui/widgets/orvel_icons.h"
#include "core/utils/text.h"
#include "features/tasks/quick_add/task_quick_add_field_options.h"
#include "features/shared/widgets/busy_circle.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kQuickAddFieldHeight = 46;
constexpr int kQuickAddBusySize = 18;
constexpr int kQuickAddBusyInset = 12;

qsizetype skipQuickAddWhitespace(const QString &text, qsizetype at)
{
    while (at < text.size() && isEcmaWhitespace(text[at].unicode()))
        ++at;
    return at;
}

} // namespace

// Steps over closed tokens from the left, counting them, until one has no ">". For "<İş> <ac" the
// first token closes at position 3, the blank is skipped to position 5, and the "<" there never
// closes, so the result is index 1, start 5. In "Rapor <ac" the first character is no "<", so the
// title has begun and nothing is returned.
std::optional<TaskQuickAddOpenToken> taskQuickAddOpenToken(const QString &text)
{
    qsizetype at = skipQuickAddWhitespace(text, 0);
    for (int index = 0; at < text.size(); ++index) {
        if (text[at] != u'<')
            return std::nullopt;
        const qsizetype close = text.indexOf(u'>', at + 1);
        if (close < 0)
            return TaskQuickAddOpenToken{index, at};
        at = skipQuickAddWhitespace(text, close + 1);
    }
    return std::nullopt;
}

TaskQuickAddField::TaskQuickAddField(Callbacks callbacks, QWidget *parent)
    : HintedLineEdit(parent), _callbacks(std::move(callbacks)), _leading(new QAction(this)), _add(new QAction(this)),
      _busyCircle(new BusyCircle(kQuickAddBusySize, 2, this))
{
    setObjectName(u"task-input"_s);
    setHint(u"Yeni görev · < ile kategori/platform/etiket ata"_s);
    setFixedHeight(kQuickAddFieldHeight);
    addAction(_leading, QLineEdit::LeadingPosition);
    _add->setObjectName(u"task-quick-add-submit"_s);
    _add->setToolTip(u"Görev ekle (Ctrl+N)"_s);
    addAction(_add, QLineEdit::TrailingPosition);
    connect(_add, &QAction::triggered, this, [this] {
        if (!_busy && _callbacks.addPressed)
            _callbacks.addPressed();
    });
    _busyCircle->hide();
    // textChanged also fires for setText, so a text written by a pick takes the same path as
    // typing.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { _textChanged(text); });
    _applyIcons();
}

// The QPointer is null if the window has already destroyed the list, and deleting null does
// nothing.
TaskQuickAddField::~TaskQuickAddField()
{
    // The list lies in the window, which may outlive the field.
    delete _options.data();
}

void TaskQuickAddField::setChoices(std::vector<Category> categories, std::vector<CreatorPlatform> platforms,
                                   std::vector<TaskQuickAddTag> tags)
{
    _categories = std::move(categories);
    _platforms = std::move(platforms);
    _tags = std::move(tags);
    // Without the focus the list must not pop up; the next text change reads the new choices
    // anyway.
    if (hasFocus())
        _refreshOptions();
}

void TaskQuickAddField::setBusy(bool busy)
{
    _busy = busy;
    _add->setVisible(!busy);
    _busyCircle->setVisible(busy);
    _placeBusyCircle();
    setTextMargins(0, 0, busy ? kQuickAddBusySize + kQuickAddBusyInset : 0, 0);
    refitHint();
}

std::vector<TaskQuickAddSuggestion> TaskQuickAddField::shownOptions() const
{
    return _options && _options->isVisible() ? _options->options() : std::vector<TaskQuickAddSuggestion>{};
}

bool TaskQuickAddField::_offersOptions() const
{
    return taskQuickAddQuery(text()).has_value() && !shownOptions().empty();
}

void TaskQuickAddField::_textChanged(const QString &text)
{
    _dismissed = false;
    // Picks are keyed by token index, so they lose their meaning once no token is left; the page
    // is told with an empty map.
    if (isBlank(text) && !_selections.empty()) {
        _selections.clear();
        if (_callbacks.selectionsChanged)
            _callbacks.selectionsChanged({});
    }
    _refreshOptions();
}

void TaskQuickAddField::_refreshOptions()
{
    const std::vector<TaskQuickAddSuggestion> options =
        _dismissed ? std::vector<TaskQuickAddSuggestion>{}
                   : taskQuickAddTypedSuggestions(text(), _categories, _platforms, _tags);
    if (options.empty() || !window()) {
        _hideOptions();
        return;
    }
    // placeUnder works in the coordinates of the list's parent, so a field that has moved to
    // another window needs a new list there.
    if (!_options || _options->parentWidget() != window()) {
        delete _options.data();
        _options = new TaskQuickAddFieldOptions([this](int row) { _selectTarget(row); }, window());
    }
    // setOptions moves the highlight back to row 0, so a visible list with the same suggestions is
    // left alone and keeps the user's row.
    if (_options->options() != options || !_options->isVisible())
        _options->setOptions(options);
    _options->placeUnder(*this);
    _options->show();
}

void TaskQuickAddField::_hideOptions()
{
    if (_options)
        _options->hide();
}

void TaskQuickAddField::_selectTarget(int row)
{
    if (!_options || row < 0 || row >= int(_options->options().size()))
        return;
    // A copy, because setText below runs _refreshOptions, which may replace the list's suggestions
    // while the label and pick are still needed.
    const TaskQuickAddSuggestion option = _options->options()[std::size_t(row)];
    const QString current = text();
    const std::optional<TaskQuickAddOpenToken> token = taskQuickAddOpenToken(current);
    if (!token)
        return;
    // Whatever followed the open "<" is dropped: the pick names the whole token.
    setText(current.left(token->start) + u'<' + option.label + u"> "_s);
    // With "<İş> <ac" and the label "acil" the text is now "<İş> <acil> " and the pick lands under
    // index 1, replacing an earlier pick there.
    _selections[token->index] = option;
    if (_callbacks.selectionsChanged)
        _callbacks.selectionsChanged(_selections);
}

bool TaskQuickAddField::event(QEvent *event)
{
    // Tab (with any modifiers) takes the highlighted suggestion instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Handled here because QWidget's own event handling uses Tab to move the focus before
        // keyPressEvent would see it. Shift+Tab arrives as Key_Backtab.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && _offersOptions()) {
            _selectTarget(_options->highlighted());
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TaskQuickAddField::keyPressEvent(QKeyEvent *event)
{
    const bool listed = !shownOptions().empty();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (listed) {
            const int count = int(_options->options().size());
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // Adding count keeps the left side of % from going negative: with 4 rows, Up from row
            // 0 gives (0 - 1 + 4) % 4 = 3, and Down from row 3 gives 8 % 4 = 0. count is above
            // zero because the list is not empty here.
            _options->setHighlighted((_options->highlighted() + step + count) % count);
            return;
        }
        break;
    case Qt::Key_Escape:
        if (listed) {
            // Keeps _refreshOptions from reopening the list, for example when setChoices runs,
            // until the text changes.
            _dismissed = true;
            _hideOptions();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With suggestions on offer Enter only takes the pick; that closes the token, so the next
        // Enter submits the text.
        if (_offersOptions())
            _selectTarget(_options->highlighted());
        else if (_callbacks.submitted)
            _callbacks.submitted(text());
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void TaskQuickAddField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The list has no focus policy of its own, so pressing one of its rows does not hide it here
    // before the click arrives.
    _hideOptions();
}

void TaskQuickAddField::resizeEvent(QResizeEvent *event)
{
    HintedLineEdit::resizeEvent(event);
    _placeBusyCircle();
    if (_options && _options->isVisible())
        _options->placeUnder(*this);
}

void TaskQuickAddField::hideEvent(QHideEvent *event)
{
    QLineEdit::hideEvent(event);
    // As a child of the window the list would stay on screen after the field is hidden.
    _hideOptions();
}

void TaskQuickAddField::changeEvent(QEvent *event)
{
    HintedLineEdit::changeEvent(event);
    // The icons are drawn in palette colours, so they have to be made again when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange)
        _applyIcons();
}

void TaskQuickAddField::_applyIcons()
{
    _leading->setIcon(orvelIcon(OrvelIcon::add, palette().color(QPalette::PlaceholderText)));
    _add->setIcon(orvelIcon(OrvelIcon::arrowUp, palette().color(QPalette::Text)));
}

void TaskQuickAddField::_placeBusyCircle()
{
    // In a field 300 px wide and 46 high the circle stands at x 270, y 14; the 30 px text margin
    // set in setBusy keeps the text clear of it.
    _busyCircle->move(width() - kQuickAddBusyInset - kQuickAddBusySize, (height() - kQuickAddBusySize) / 2);
}

} // namespace orvel
