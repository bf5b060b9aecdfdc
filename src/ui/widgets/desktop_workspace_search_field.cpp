/*
 * Builds a line edit with a search icon in front and a clear button behind, and passes what the
 * user does on to the page's two callbacks. The field decides nothing about the query: the page
 * reports it back through setQuery, which only switches the clear button. Colours are set at
 * construction and again on each palette change.
 */
#include "ui/widgets/desktop_workspace_search_field.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QAction>
#include <QEvent>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kSearchFieldHeight = 40;
constexpr int kHintPixelSize = 14; // the theme's large label size

} // namespace

DesktopWorkspaceSearchField::DesktopWorkspaceSearchField(const QString &fieldKey, const QString &hintText,
                                                         std::function<void(const QString &)> onChanged,
                                                         std::function<void()> onClear, QWidget *parent)
    : HintedLineEdit(parent), _search(new QAction(this)), _clear(new QAction(this)), _onChanged(std::move(onChanged)),
      _onClear(std::move(onClear))
{
    setObjectName(fieldKey);
    setFixedHeight(kSearchFieldHeight);
    setHint(hintText);
    QFont hint = font();
    hint.setPixelSize(kHintPixelSize);
    hint.setWeight(QFont::Normal);
    setFont(hint);
    addAction(_search, QLineEdit::LeadingPosition);
    _clear->setToolTip(u"Aramayı temizle"_s);
    _clear->setObjectName(u"workspace-search-clear"_s);
    // Stays hidden until setQuery reports a query that is not empty.
    _clear->setVisible(false);
    addAction(_clear, QLineEdit::TrailingPosition);
    // The click leaves the text as it is. Emptying the field and the query is up to onClear, which
    // may be an empty function.
    connect(_clear, &QAction::triggered, this, [this] {
        if (_onClear)
            _onClear();
    });
    // textEdited fires for the user's edits but not for setText, so the page can write the text
    // without hearing its own change back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_onChanged)
            _onChanged(text);
    });
    _applyColors();
}

void DesktopWorkspaceSearchField::setQuery(const QString &query)
{
    _clear->setVisible(!query.isEmpty());
    // The clear button takes room from the text, so the hint is fitted again once the button has
    // come or gone.
    refitHint();
}

void DesktopWorkspaceSearchField::changeEvent(QEvent *event)
{
    HintedLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _applyColors();
}

void DesktopWorkspaceSearchField::_applyColors()
{
    const QPalette colors = palette();
    // Icons are made for one colour and do not follow the palette by themselves.
    _search->setIcon(orvelIcon(OrvelIcon::search, colors.color(QPalette::PlaceholderText)));
    _clear->setIcon(orvelIcon(OrvelIcon::close, colors.color(QPalette::Text)));
    // Not filled, unlike the other fields: a thin outline that takes the accent while focused.
    const QString sheet = u"QLineEdit { background: transparent; border: 1px solid %1; border-radius: 8px;"
                          " padding: 0 6px; } QLineEdit:focus { border-color: %2; }"_s;
    const QString styled = sheet.arg(colors.color(QPalette::Mid).name(), OrvelTheme::primary().name());
    // Guards against a loop: a new style sheet can raise another change event, which would lead
    // back here.
    if (styleSheet() != styled)
        setStyleSheet(styled);
}

} // namespace orvel
