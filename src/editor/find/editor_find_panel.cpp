/*
 * Builds the find panel's widgets, passes edits and clicks on to the EditorFindState, and shows
 * that state again in refresh(). The constructor makes the rows, puts the panel's event filter on
 * the children that can take focus and registers the panel with the state, which from then on
 * calls refresh() after a change. Keys go through eventFilter(), are named by _findKey() and
 * carried out by _run(). Row heights follow from the text scale, and _applySizes() and
 * _wantedHeight() must agree on them. The tools and replace widgets exist only where replacing is
 * allowed, so code that touches them checks this first.
 */
#include "editor/find/editor_find_panel.h"

#include "editor/find/editor_find_field.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QtMath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A fixed width keeps the query field and the buttons in place while the counter goes from "2/3"
// to "10/12".
constexpr int kCountWidth = 42;

// The tooltip doubles as the accessible name, since a button with only an arrow or icon has no
// text to be read out.
QToolButton *toolButton(const QString &name, const QString &tooltip, QWidget *parent)
{
    auto *const button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *const layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
    return layout;
}

bool holds(const QKeyEvent &event, Qt::KeyboardModifier modifier) { return event.modifiers().testFlag(modifier); }

} // namespace

// The rows must exist before the event filters are installed, the fields filled and the panel
// handed to the state, because refresh() and _applySizes() use the widgets unchecked.
EditorFindPanel::EditorFindPanel(EditorFindState &state, bool allowReplace, QWidget *parent)
    : QWidget(parent), _state(state), _allowReplace(allowReplace)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Every row is made inside the widget that shows it: moving a built row restyles all of it.
    if (_allowReplace) {
        _scroll = new QScrollArea(this);
        _scroll->setObjectName(u"creator-find-panel-scroll"_s);
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setWidgetResizable(true);
        // Only the vertical bar may appear, when the panel gets less height than its rows need.
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *const column = new QWidget(_scroll->viewport());
        auto *const columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(0);
        columnLayout->addWidget(_queryBar = _buildQueryBar(column));
        columnLayout->addWidget(_toolsRow = _buildToolsRow(column));
        columnLayout->addWidget(_replaceRow = _buildReplaceRow(column));
        // The stretch takes the spare height, so the rows stay at the top with their fixed
        // heights.
        columnLayout->addStretch();
        _scroll->setWidget(column);
        layout->addWidget(_scroll);
    } else {
        layout->addWidget(_queryBar = _buildQueryBar(this));
    }
    // A filter on each focusable child sees a key before the child does. A focusable widget added
    // after this loop would miss the panel's keys.
    for (QWidget *const child : findChildren<QWidget *>())
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);

    // The query is filled before textChanged is connected, so showing the stored text is not
    // reported as an edit.
    _query->setText(_state.query());
    if (_replacement)
        _replacement->setText(_state.replaceText());
    connect(_query, &QLineEdit::textChanged, this, [this](const QString &text) { _state.queryChanged(text); });
    // setFields() only stores the pointer, so the first sizes and texts are applied by hand below.
    _state.setFields(this);
    _applySizes();
    refresh();
}

// The state keeps a plain pointer to the panel and tests it for null before use. It has to outlive
// the panel, as it is called here.
EditorFindPanel::~EditorFindPanel() { _state.setFields(nullptr); }

// Scale 1 gives 24 + 24 = 48 px and scale 2 gives 72 px; at scale 0.5 the sum is 36, so the
// minimum of 44 holds.
double EditorFindPanel::findLineHeight(double textScale) { return std::max(44.0, 1.5 * 16 * textScale + 24); }

// Scale 1 gives 21 + 16 = 37 px; at scale 0.5 the sum is 26.5, so the minimum of 36 holds.
double EditorFindPanel::findToolsHeight(double textScale) { return std::max(36.0, 1.5 * 14 * textScale + 16); }

// With 85 px wanted, a view of 600 px reserves all 85, a view of 100 px reserves 68, and a view of
// 20 px reserves 0 rather than a negative height.
double EditorFindPanel::reservedHeight(double viewportHeight) const
{
    return std::max(0.0, std::min(_wantedHeight(), viewportHeight - 32));
}

// The width comes from the layout; the height is rounded up so that a fraction of a pixel is not
// cut off.
QSize EditorFindPanel::sizeHint() const { return {QWidget::sizeHint().width(), qCeil(_wantedHeight())}; }

// At scale 1 the panel wants 48 + 37 = 85 px, and with the replace row 85 + 85 + 56 = 226 px. The
// query bar alone stays at 44 px at any scale, the same number _applySizes() gives it.
double EditorFindPanel::_wantedHeight() const
{
    if (!_allowReplace)
        return 44;
    double height = findLineHeight(_textScale) + findToolsHeight(_textScale);
    if (_state.replaceVisible())
        height += findLineHeight(_textScale) + findToolsHeight(_textScale) + _statusHeight();
    return height;
}

// At scale 1 this is 36 + 20 = 56 px. Longer text wraps within this fixed height and does not make
// the row grow.
double EditorFindPanel::_statusHeight() const { return 3 * 12 * _textScale + 20; }

void EditorFindPanel::setTextScale(double textScale)
{
    _textScale = textScale;
    _applySizes();
}

void EditorFindPanel::focusQueryField()
{
    // The selection lets the next typed character replace the old query.
    _query->setFocus(Qt::OtherFocusReason);
    _query->selectAll();
}

void EditorFindPanel::releaseFieldFocus()
{
    // Only a field that has the focus gives it up, so focus elsewhere is left alone. The
    // replacement field is null in a panel without replacing.
    for (QWidget *const field : {static_cast<QWidget *>(_query), static_cast<QWidget *>(_replacement)})
        if (field && field->hasFocus())
            field->clearFocus();
}

bool EditorFindPanel::fieldsComposing() const
{
    return _query->isComposing() || (_replacement && _replacement->isComposing());
}

// Copies the state into the widgets but leaves the text of both fields alone: the fields are where
// those texts are edited, and setting them again would move the cursor.
void EditorFindPanel::refresh()
{
    _query->setPlaceholderText(_state.queryHint());
    _count->setText(_state.counterText());
    const bool hasMatches = !_state.matches().isEmpty();
    _previous->setEnabled(hasMatches);
    _next->setEnabled(hasMatches);
    if (!_allowReplace)
        return;
    _toggleReplace->setArrowType(_state.replaceVisible() ? Qt::UpArrow : Qt::DownArrow);
    // setChecked() does not emit clicked, so this cannot call toggleCaseSensitive() again.
    _caseSensitive->setChecked(_state.caseSensitive());
    _replaceRow->setVisible(_state.replaceVisible());
    // The replace row changes the wanted height, so the parent layout is told to ask for
    // sizeHint() again, but only when the row really appears or goes. As _replaceShown starts
    // false, a row restored as open is announced by the first refresh.
    if (_replaceShown != _state.replaceVisible()) {
        _replaceShown = _state.replaceVisible();
        updateGeometry();
    }
    const bool ready = _state.replaceReady();
    // Replacing one match needs a current match; replacing all needs only that there are matches.
    _replaceCurrent->setEnabled(ready && _state.activeMatch() >= 0);
    _replaceAll->setEnabled(ready);
    _status->setText(_state.statusText());
}

bool EditorFindPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto *const keyEvent = static_cast<QKeyEvent *>(event);
    const std::optional<FindKey> key = _findKey(*keyEvent);
    // Other keys go on to the focused widget, which keeps typing and cursor movement working.
    if (!key)
        return false;
    // Claimed before any shortcut of the window can take it, then handled as a key press.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    _run(*key);
    return true;
}

// The query field alone has a stretch factor and takes the width the counter and buttons leave.
// Its textChanged is connected later, in the constructor.
QWidget *EditorFindPanel::_buildQueryBar(QWidget *parent)
{
    auto *const bar = new QWidget(parent);
    QHBoxLayout *const layout = rowLayout(bar);
    _query = new EditorFindField(bar);
    _query->setObjectName(u"creator-find-query"_s);
    _query->setClearButtonEnabled(false);
    _count = new QLabel(bar);
    _count->setObjectName(u"creator-find-count"_s);
    _count->setFixedWidth(kCountWidth);
    _count->setAlignment(Qt::AlignCenter);
    _count->setTextFormat(Qt::PlainText);
    _previous = toolButton(u"creator-find-previous"_s, u"Önceki sonuç"_s, bar);
    _previous->setArrowType(Qt::UpArrow);
    _next = toolButton(u"creator-find-next"_s, u"Sonraki sonuç"_s, bar);
    _next->setArrowType(Qt::DownArrow);
    _close = toolButton(u"creator-find-close"_s, u"Aramayı kapat"_s, bar);
    _close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(_previous, &QToolButton::clicked, this, [this] { _state.navigate(false); });
    connect(_next, &QToolButton::clicked, this, [this] { _state.navigate(true); });
    connect(_close, &QToolButton::clicked, this, [this] { _state.closeFind(); });
    layout->addWidget(_query, 1);
    layout->addWidget(_count);
    layout->addWidget(_previous);
    layout->addWidget(_next);
    layout->addWidget(_close);
    return bar;
}

QWidget *EditorFindPanel::_buildToolsRow(QWidget *parent)
{
    auto *const row = new QWidget(parent);
    QHBoxLayout *const layout = rowLayout(row);
    // The tooltip is empty because this button shows its own text.
    _toggleReplace = toolButton(u"creator-find-toggle-replace"_s, QString(), row);
    _toggleReplace->setText(u"Değiştir"_s);
    _toggleReplace->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _caseSensitive = toolButton(u"creator-find-case-sensitive"_s, u"Büyük/küçük harfe duyarlı"_s, row);
    _caseSensitive->setText(u"Aa"_s);
    _caseSensitive->setCheckable(true);
    connect(_toggleReplace, &QToolButton::clicked, this, [this] { _state.toggleReplaceVisible(); });
    connect(_caseSensitive, &QToolButton::clicked, this, [this] { _state.toggleCaseSensitive(); });
    layout->addWidget(_toggleReplace);
    layout->addWidget(_caseSensitive);
    layout->addStretch();
    return row;
}

// Stacks the replacement field, the two buttons and the status text. _applySizes() reaches the
// field's row through the field's parent, so the field must stay a direct child of that row.
QWidget *EditorFindPanel::_buildReplaceRow(QWidget *parent)
{
    auto *const row = new QWidget(parent);
    auto *const layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *const fieldRow = new QWidget(row);
    _replacement = new EditorFindField(fieldRow);
    _replacement->setObjectName(u"creator-replace-text"_s);
    _replacement->setPlaceholderText(u"Yerine yazılacak metin"_s);
    rowLayout(fieldRow)->addWidget(_replacement);
    connect(_replacement, &QLineEdit::textChanged, this,
            [this](const QString &text) { _state.replacementChanged(text); });

    _replaceButtons = new QWidget(row);
    QHBoxLayout *const buttons = rowLayout(_replaceButtons);
    _replaceCurrent = new QPushButton(u"Değiştir"_s, _replaceButtons);
    _replaceCurrent->setObjectName(u"creator-replace-current"_s);
    _replaceCurrent->setFlat(true);
    _replaceAll = new QPushButton(u"Tümünü değiştir"_s, _replaceButtons);
    _replaceAll->setObjectName(u"creator-replace-all"_s);
    _replaceAll->setFlat(true);
    connect(_replaceCurrent, &QPushButton::clicked, this, [this] { _state.replaceCurrent(); });
    connect(_replaceAll, &QPushButton::clicked, this, [this] { _state.replaceAll(); });
    buttons->addWidget(_replaceCurrent);
    buttons->addWidget(_replaceAll);
    buttons->addStretch();

    _status = new QLabel(row);
    _status->setObjectName(u"creator-replace-status"_s);
    // The status can hold a scope label or an error message; as plain text, characters such as "<"
    // are shown and not read as markup.
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    _status->setContentsMargins(8, 0, 8, 0);
    _status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _status->setForegroundRole(QPalette::PlaceholderText);

    layout->addWidget(fieldRow);
    layout->addWidget(_replaceButtons);
    layout->addWidget(_status);
    return row;
}

// Names the panel command for a key, or nothing when the key belongs to the focused widget. The
// same answer serves ShortcutOverride and KeyPress, so a claimed key is also handled.
std::optional<EditorFindPanel::FindKey> EditorFindPanel::_findKey(const QKeyEvent &event) const
{
    // During a composition Enter and Escape belong to the input method. A held key counts once, so
    // it cannot run through the matches or replace one after another.
    if (event.isAutoRepeat() || fieldsComposing())
        return std::nullopt;
    const bool control = holds(event, Qt::ControlModifier);
    const bool meta = holds(event, Qt::MetaModifier);
    switch (event.key()) {
    case Qt::Key_Escape:
        return FindKey::close;
    case Qt::Key_F:
        return control || meta ? std::optional(FindKey::find) : std::nullopt;
    case Qt::Key_H:
        // Ctrl+H is enough, while Meta+H also needs Shift. Without replacing, the key is left to
        // others.
        if (_allowReplace && (control || (meta && holds(event, Qt::ShiftModifier))))
            return FindKey::replace;
        return std::nullopt;
    case Qt::Key_Return:
        // In the replacement field Enter replaces, with or without Shift.
        if (_replacement && _replacement->hasFocus())
            return FindKey::replaceCurrent;
        // With the focus on a button Enter is not taken as a step through the matches.
        if (!_query->hasFocus())
            return std::nullopt;
        return holds(event, Qt::ShiftModifier) ? FindKey::previous : FindKey::next;
    default:
        return std::nullopt;
    }
}

// Find and replace also work in an open panel: openFind() then brings the focus back to the query.
void EditorFindPanel::_run(FindKey key)
{
    switch (key) {
    case FindKey::close:
        _state.closeFind();
        break;
    case FindKey::find:
        _state.openFind();
        break;
    case FindKey::replace:
        _state.openFind(true);
        break;
    case FindKey::next:
    case FindKey::previous:
        _state.navigate(key == FindKey::next);
        break;
    case FindKey::replaceCurrent:
        _state.replaceCurrent();
        break;
    }
}

// Fixes each row to its rounded height. Without replacing nothing here depends on the scale, so no
// new geometry is announced.
void EditorFindPanel::_applySizes()
{
    const int line = qRound(findLineHeight(_textScale));
    const int tools = qRound(findToolsHeight(_textScale));
    _queryBar->setFixedHeight(_allowReplace ? line : 44);
    if (!_allowReplace)
        return;
    _toolsRow->setFixedHeight(tools);
    _replacement->parentWidget()->setFixedHeight(line);
    _replaceButtons->setFixedHeight(tools);
    _status->setFixedHeight(qRound(_statusHeight()));
    updateGeometry();
}

} // namespace orvel
