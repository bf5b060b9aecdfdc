/*
 * Builds the row of formatting buttons for a table cell and opens its heading and list menus. It
 * keeps no formatting of its own: clicks go out through the callbacks in _actions, and show()
 * draws whatever state it is handed, so the owner has to call it again after a change. A menu
 * reports that it opens, then the choice if there is one, then that it has closed, which lets the
 * owner hold on to a target for exactly that time.
 */
#include "features/shared/document/tables/table_cell_format_toolbar.h"

#include "editor/tables/editor_table_icons.h"
#include "features/shared/document/creator_editor_toolbar_icons.h"
#include "features/shared/widgets/chip_flow_layout.h"
#include "features/shared/widgets/choice_menu.h"
#include "features/shared/document/tables/table_cell_format_rules.h"
#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"

#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kFormatIconSize = 18;
constexpr int kHeadingFaceWidth = 92;

// The name becomes part of the button's object name; the label is what the user sees as tooltip
// and what is read out as accessible name.
struct MarkTool {
    DocumentTextMark mark;
    const char16_t *name;
    const char16_t *label;
    CreatorEditorToolIcon icon;
};

// The constructor and show() walk this table and _marks with the same index, so it needs an entry
// for each button, and its order is the order on screen.
constexpr MarkTool kMarkTools[] = {
    {DocumentTextMark::bold, u"bold", u"Kalın", CreatorEditorToolIcon::bold},
    {DocumentTextMark::italic, u"italic", u"İtalik", CreatorEditorToolIcon::italic},
    {DocumentTextMark::underline, u"underline", u"Altı çizili", CreatorEditorToolIcon::underline},
    {DocumentTextMark::strikeThrough, u"strikeThrough", u"Üstü çizili", CreatorEditorToolIcon::strikeThrough},
};

// Pops `entries` under `button` with one key per entry; `closed` runs once the menu is gone
// and after the chosen entry's action.
void popUnder(QToolButton *button, const QString &name, const std::vector<ChoiceMenuEntry> &entries,
              const QStringList &keys, std::function<void(int)> chosen, std::function<void()> closed)
{
    // The menu opens at the button's lower left corner, given in screen coordinates.
    QMenu *menu = showChoiceMenu(button, name, entries, button->mapToGlobal(QPoint(0, button->height())),
                                 std::move(chosen));
    // Keys are matched to the menu's actions by position, so they must be listed in the order of
    // the entries and not outnumber them.
    for (qsizetype i = 0; i < keys.size(); ++i)
        menu->actions()[i]->setObjectName(keys[i]);
    // QMenu announces that it hides before it triggers the chosen action. The zero timer puts
    // `closed` off to the next pass of the event loop, after the choice was handled; with the
    // button as context it is dropped if the button is gone by then.
    QObject::connect(menu, &QMenu::aboutToHide, button,
                     [button, closed = std::move(closed)] { QTimer::singleShot(0, button, closed); });
}


} // namespace

QToolButton *tableEditorToolButton(const QString &key, const QString &tooltip, const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip text also serves as its name for screen
    // readers.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setIconSize({kFormatIconSize, kFormatIconSize});
    button->setIcon(icon);
    return button;
}

TableCellFormatToolbar::TableCellFormatToolbar(TableCellFormatToolbarActions actions, QWidget *parent)
    : QWidget(parent), _actions(std::move(actions))
{
    setObjectName(u"creator-table-editor-format-toolbar"_s);
    auto *row = new ChipFlowLayout(this, 4, 4);
    row->setContentsMargins(0, 0, 0, 0);
    // The four mark buttons, one way for each.
    const auto markButton = [this, row](const MarkTool &tool) {
        QToolButton *button = tableEditorToolButton(u"creator-table-editor-format-"_s + QString::fromUtf16(tool.name),
                                                    QString::fromUtf16(tool.label), creatorEditorToolIcon(tool.icon));
        // A click flips the checked state by itself, before the owner has answered; the next
        // show() sets it to what the selection really has.
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, mark = tool.mark] { _actions.toggleMark(mark); });
        row->addWidget(button);
        return button;
    };
    for (std::size_t i = 0; i < _marks.size(); ++i)
        _marks[i] = markButton(kMarkTools[i]);

    _heading = new QToolButton;
    _heading->setObjectName(u"creator-table-editor-format-heading"_s);
    _heading->setToolTip(u"Hücre başlık düzeyi"_s);
    _heading->setAccessibleName(_heading->toolTip());
    _heading->setAutoRaise(true);
    _heading->setFont(smallBodyFont(_heading->font()));
    // Caps the button so that a long heading name cannot push the others away; show() shortens the
    // text to fit.
    _heading->setMaximumWidth(kHeadingFaceWidth);
    // The menu it opens inherits this: each level's entry 48 px high.
    _heading->setStyleSheet(u"QMenu::item { padding: 14px 20px; }"_s);
    connect(_heading, &QToolButton::clicked, this, [this] { _openHeadingMenu(); });
    row->addWidget(_heading);

    _list = tableEditorToolButton(u"creator-table-editor-format-list"_s, u"Hücre liste biçimi"_s,
                                  creatorEditorToolIcon(CreatorEditorToolIcon::bulletedList));
    // Larger than the other icons, to match the 20 pixels at which show() requests the numbered
    // icon.
    _list->setIconSize({20, 20});
    connect(_list, &QToolButton::clicked, this, [this] { _openListMenu(); });
    row->addWidget(_list);

    _inlineStyle = tableEditorToolButton(u"creator-table-editor-format-inline-style"_s, u"Renk, boyut ve bağlantı"_s,
                                         creatorEditorToolIcon(CreatorEditorToolIcon::textFormat));
    connect(_inlineStyle, &QToolButton::clicked, this, [this] { _actions.editInlineStyle(); });
    row->addWidget(_inlineStyle);
    _blockStyle = tableEditorToolButton(u"creator-table-editor-format-block-style"_s, u"Paragraf düzeni"_s,
                                        creatorEditorToolIcon(CreatorEditorToolIcon::alignLeft));
    connect(_blockStyle, &QToolButton::clicked, this, [this] { _actions.editBlockStyle(); });
    row->addWidget(_blockStyle);
    _clear = tableEditorToolButton(u"creator-table-editor-format-clear"_s, u"Biçimlendirmeyi temizle"_s,
                                   creatorEditorToolIcon(CreatorEditorToolIcon::clearFormat));
    connect(_clear, &QToolButton::clicked, this, [this] { _actions.clearFormatting(); });
    row->addWidget(_clear);
}

// Draws the given state on all buttons, and hides QWidget::show() for calls through this type.
// Marks and inline style work on characters and need a selected range; heading, list and block
// style apply to the cell and only need it to be formattable.
void TableCellFormatToolbar::show(const TableCellFormatToolbarState &state)
{
    const QPalette &colours = palette();
    const QColor active = mixColors(OrvelTheme::of(colours).colors().surface, OrvelTheme::primary(), 0.28);
    for (std::size_t i = 0; i < _marks.size(); ++i) {
        // coveringMarks holds one bit per mark. Without a range no button is shown as active,
        // whatever bits are set.
        const bool covering = state.rangeSelected && (state.coveringMarks & int(kMarkTools[i].mark)) != 0;
        _marks[i]->setEnabled(state.rangeSelected);
        _marks[i]->setChecked(covering);
        // The empty style sheet removes the background of an earlier active state.
        _marks[i]->setStyleSheet(covering ? u"QToolButton { background-color: %1; }"_s.arg(active.name()) : QString());
    }
    _heading->setEnabled(state.formattable);
    // 12 of the 92 pixels are left for the button's own edges, so the name is cut with an ellipsis
    // at 80.
    _heading->setText(fontMetrics().elidedText(tableCellHeadingName(state.headingLevel), Qt::ElideRight,
                                               kHeadingFaceWidth - 12));
    _list->setEnabled(state.formattable);
    const QColor listColour = state.listStyle == DocumentListStyle::none ? colours.color(QPalette::ButtonText)
                                                                         : OrvelTheme::primary();
    // With no list the bullet icon stays, in the ordinary text colour, so only the colour tells it
    // from an active bullet list; a numbered list also changes the icon.
    _list->setIcon(state.listStyle == DocumentListStyle::numbered
                       ? editorTableIcon(EditorTableIcon::numberedList, listColour, 20)
                       : creatorEditorToolIcon(CreatorEditorToolIcon::bulletedList, listColour));
    _list->setProperty("listStyle", int(state.listStyle));
    _inlineStyle->setEnabled(state.rangeSelected);
    _blockStyle->setEnabled(state.formattable);
    // Stays off while the format is empty, as there is nothing to clear.
    _clear->setEnabled(state.formattable && !state.formatEmpty);
}

void TableCellFormatToolbar::_openHeadingMenu()
{
    // Reported before the menu exists, so the owner can note cell and selection while the popup
    // has not yet touched the focus.
    _actions.headingMenuOpened();
    std::vector<ChoiceMenuEntry> entries;
    QStringList keys;
    // The level is the entry's value as well as the number in its key, so headingChosen gets 0 for
    // "Normal" and 1 to 3 for the headings.
    for (int level = 0; level <= 3; ++level) {
        entries.push_back({tableCellHeadingName(level), level});
        keys << u"creator-table-editor-heading-"_s + QString::number(level);
    }
    popUnder(_heading, u"creator-table-editor-heading-menu"_s, entries, keys,
             [this](int level) { _actions.headingChosen(level); }, _actions.headingMenuClosed);
}

void TableCellFormatToolbar::_openListMenu()
{
    // As with the heading menu, the owner hears of it before the popup appears. The entries carry
    // the list style as an int, which is turned back into the enum on a choice; the keys below
    // follow the same order.
    _actions.listMenuOpened();
    popUnder(_list, u"creator-table-editor-list-menu"_s,
             {{u"Liste yok"_s, int(DocumentListStyle::none)},
              {u"Madde işaretli"_s, int(DocumentListStyle::bullet)},
              {u"Numaralı"_s, int(DocumentListStyle::numbered)}},
             {u"creator-table-editor-list-none"_s, u"creator-table-editor-list-bullet"_s,
              u"creator-table-editor-list-numbered"_s},
             [this](int style) { _actions.listChosen(DocumentListStyle(style)); }, _actions.listMenuClosed);
}

} // namespace orvel
