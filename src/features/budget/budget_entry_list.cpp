/*
 * Shows a list of budget entries as tiles in a card, or an invitation to add one when there are
 * none. The entries, the highlight key and the expanded flag are the state; setEntries, collapse
 * and the toggle button change it and then call _show, which rebuilds the tiles and sets what is
 * visible. Tiles keep the order of the entries, so a clicked row number leads straight back to its
 * entry. Edits and removals are handed to the callbacks, and the list changes only when new
 * entries are set.
 */
#include "features/budget/budget_entry_list.h"

#include "ui/theme/orvel_theme.h"
#include "core/utils/enum_table.h"
#include "domain/models/money.h"
#include "features/budget/budget_look.h"
#include "features/budget/budget_month.h"
#include "features/budget/budget_tile_list.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/widgets/choice_menu.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr std::size_t kCollapsedTileLimit = 40;

// Maps an entry to what its tile displays. The sign, icon and accent all follow from the type, not
// from the number: an expense of 12.50 is stored as a positive amount and gets its minus here.
BudgetTile entryTile(const BudgetEntry &entry, bool marked, const QPalette &palette)
{
    const bool income = entry.type() == BudgetEntryType::income;
    // Empty parts are left out so that no stray separator appears: "Market · 05.01.2025" with a
    // category but no note, and just the date with neither.
    QStringList subtitle;
    if (!entry.category().isEmpty())
        subtitle.push_back(entry.category());
    subtitle.push_back(formatBudgetDate(entry.entryDate()));
    if (!entry.note().isEmpty())
        subtitle.push_back(entry.note());
    const QString id = QString::number(entry.id().value_or(0));
    // A marked tile swaps its key instead of adding one: entry 7 is "budget-entry-7" normally and
    // "calendar-highlight-budget-7" while marked. An entry without an id uses 0.
    return {
        .key = marked ? u"calendar-highlight-budget-"_s + id : u"budget-entry-"_s + id,
        .icon = income ? OrvelIcon::arrowDown : OrvelIcon::arrowUp,
        .accent = income ? kBudgetGreen : budgetErrorColor(palette),
        .title = entry.title(),
        .subtitle = subtitle.join(u" · "_s),
        // The sign in plain ASCII, as the amount itself writes a negative one.
        .amount = (income ? u"+"_s : u"-"_s) + formatBudgetMinorUnits(entry.amountMinor()),
        .amountNote = {},
        .marked = marked,
    };
}

} // namespace

// All three callbacks in `actions` have to be set, because they are called without a check and an
// empty std::function throws when called.
BudgetEntryList::BudgetEntryList(Actions actions, QWidget *parent)
    : DashboardCard(parent), _actions(std::move(actions)), _model(new BudgetTileModel(u"Kayıt seçenekleri"_s, this))
{
    setObjectName(u"budget-entries"_s);
    _empty = new QWidget;
    _empty->setObjectName(u"budget-entries-empty"_s);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(OrvelIcon::wallet, OrvelTheme::primary(), 32));
    auto *text = new QLabel(u"Bu ay için henüz bütçe kaydı yok."_s);
    QPushButton *first = budgetOutlinedButton(OrvelIcon::add, u"İlk kaydı ekle"_s, u"budget-add-first"_s);
    connect(first, &QPushButton::clicked, this, [this] { _actions.add(); });
    auto *emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->setContentsMargins(24, 24, 24, 24);
    emptyColumn->setSpacing(10);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(text, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(first, 0, Qt::AlignHCenter);

    _list = createBudgetTileList(_model, [this](int row, int button, QPoint at) {
        // The row indexes _entries directly, which holds because _show makes tiles from the front
        // of that vector without skipping any. The entry is copied since the menu may answer after
        // setEntries has replaced the vector.
        const BudgetEntry entry = _entries[std::size_t(row)];
        // A negative button number stands for the tile itself and edits at once; otherwise the
        // options menu opens at the given point.
        if (button < 0) {
            _actions.edit(entry);
            return;
        }
        showChoiceMenu(this, u"budget-entry-menu"_s, {{u"Düzenle"_s, 0}, {u"Sil"_s, 1}}, at, [this, entry](int choice) {
            (choice == 0 ? _actions.edit : _actions.remove)(entry);
        });
    });
    _list->setObjectName(u"budget-entry-list"_s);
    _toggle = budgetTextButton({}, u"budget-entries-toggle"_s);
    connect(_toggle, &QPushButton::clicked, this, [this] {
        _expanded = !_expanded;
        _show();
    });
    _toggleRow = new QWidget;
    auto *toggleColumn = new QVBoxLayout(_toggleRow);
    toggleColumn->setContentsMargins(0, 0, 0, 0);
    toggleColumn->addWidget(budgetDivider());
    toggleColumn->addWidget(_toggle, 0, Qt::AlignLeft);
    _filled = new QWidget;
    auto *filledColumn = new QVBoxLayout(_filled);
    filledColumn->setContentsMargins(0, 4, 0, 4);
    filledColumn->setSpacing(0);
    filledColumn->addWidget(_list);
    filledColumn->addWidget(_toggleRow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_empty);
    column->addWidget(_filled);
    // Has to come after both parts are in the card's layout: making a widget visible while it has
    // no parent would open it as a window of its own.
    _show();
}

// Nothing is sorted here, so the caller supplies the entries in display order. The expanded state
// is kept, so a refresh does not fold a list the user has opened.
void BudgetEntryList::setEntries(std::vector<BudgetEntry> entries, const std::optional<QString> &highlightKey)
{
    _entries = std::move(entries);
    _highlightKey = highlightKey;
    _show();
}

void BudgetEntryList::collapse()
{
    // Already folded, so there is no need to rebuild the tiles.
    if (!_expanded)
        return;
    _expanded = false;
    _show();
}

void BudgetEntryList::_show()
{
    _empty->setVisible(_entries.empty());
    _filled->setVisible(!_entries.empty());
    // With 55 entries the folded list has min(55, 40) = 40 tiles and the expanded one 55. A
    // highlighted entry beyond the 40th has no tile while the list is folded.
    const std::size_t shown = _expanded ? _entries.size() : std::min(_entries.size(), kCollapsedTileLimit);
    std::vector<BudgetTile> tiles;
    tiles.reserve(shown);
    for (std::size_t index = 0; index < shown; ++index)
        tiles.push_back(entryTile(_entries[index], budgetKeyMarks(_highlightKey, _entries[index]), palette()));
    _model->setTiles(std::move(tiles));
    // Exactly 40 entries all fit, so the toggle appears from 41 on. It stays while expanded, as it
    // is also the way to fold the list again.
    const bool offersAll = _entries.size() > kCollapsedTileLimit;
    _toggleRow->setVisible(offersAll);
    if (offersAll) {
        _toggle->setText(_expanded ? u"Daha az göster"_s
                                   : u"Tüm kayıtları göster ("_s + QString::number(_entries.size()) + u")"_s);
        _toggle->setIcon(orvelIcon(_expanded ? OrvelIcon::expandLess : OrvelIcon::expandMore, OrvelTheme::primary()));
    }
}

std::optional<QRect> BudgetEntryList::markedTileRect(const QWidget *widget) const
{
    // isHidden reflects the setVisible call in _show, not whether the window is on screen, so this
    // tells an empty list apart from a card whose parents are not shown yet.
    if (_filled->isHidden())
        return std::nullopt;
    return markedBudgetTileRect(*_model, *_list, widget);
}

} // namespace orvel
