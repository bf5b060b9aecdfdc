/*
 * Turns a SidebarState into the column of entries and redoes as little as it can when the state
 * changes. A change of form or feature switch goes through _rebuild, which makes a new header,
 * body and footer and hands them to the frame; a change of selection only walks _entries. The
 * timer dock survives a rebuild by moving into the new footer before the old one is let go.
 */
#include "app/shell/sidebar.h"

#include "app/shell/app_sidebar_layout.h"
#include "app/shell/shell_section.h"
#include "app/shell/sidebar_item.h"
#include "app/shell/timer_dock.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/workspace_page_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kHeaderHeight = 56;
constexpr int kDenseHeaderHeight = 46;
constexpr int kMarkSize = 30;
constexpr int kSideMargin = 10;
constexpr int kEntryGap = 2;

// The product mark: the centre-focus icon on a small square in the primary colour.
class ProductMark final : public QWidget {
public:
    explicit ProductMark(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"app-sidebar-mark"_s);
        setFixedSize(kMarkSize, kMarkSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(square, OrvelTheme::primary());
        // An offset of 6 centres the icon in the mark: (30 - 18) / 2.
        painter.drawPixmap(QPointF(6, 6), orvelIconPixmap(OrvelIcon::centreFocus, OrvelTheme::onPrimary(), 18));
    }
};

class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"app-sidebar-creator-divider"_s);
        setFixedHeight(17);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // In the fixed height of 17 the line lies at y = 8, with 8 px free above and below it.
        QPainter(this).fillRect(QRect(8, height() / 2, width() - 16, 1), palette().color(QPalette::Mid));
    }
};

QLabel *groupLabel(const QString &text, const QString &key, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(key);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(12, 8, 0, 4);
    return label;
}

} // namespace

Sidebar::Sidebar(const WorkspacePageRegistry &pages, TimerDock *dock, const SidebarState &state,
                 std::function<void(WorkspaceSection)> onSelect, QWidget *parent)
    : QWidget(parent), _pages(pages), _dock(dock), _onSelect(std::move(onSelect)), _frame(new AppSidebarLayout(this)),
      _state(state)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_frame);
    _rebuild();
}

void Sidebar::setState(const SidebarState &state)
{
    if (state == _state)
        return;
    // The old state with only the new selection put in. If it equals the new state, nothing else
    // changed and the widgets can stay. Going from tasks to notes takes this short way; if dense
    // flips in the same call, the two differ and everything is rebuilt.
    SidebarState selectionOnly = _state;
    selectionOnly.selected = state.selected;
    _state = state;
    if (selectionOnly != state) {
        _rebuild();
        return;
    }
    // An empty selection equals no section, so it clears the highlight everywhere.
    for (const auto &[section, entry] : _entries)
        entry->setSelected(section == state.selected);
}

void Sidebar::_rebuild()
{
    // Must come before the builders, which fill the map again. The old pointers lead to widgets
    // about to be deleted, and emplace would keep them, since it does not replace an existing key.
    _entries.clear();
    const int width = _state.compact ? AppSidebarLayout::compactWidth : AppSidebarLayout::fullWidth;
    setFixedWidth(width);
    // The arguments are built before setParts runs, so the dock already sits in the new footer
    // when the old footer is discarded and is not deleted with it.
    _frame->setParts(width, _buildHeader(), _buildBody(), _buildFooter());
    // Now that the dock has its place in the new footer.
    _dock->setForm(_state.compact, _state.creator);
}

QWidget *Sidebar::_buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"app-sidebar-header"_s);
    header->setFixedHeight(_state.dense ? kDenseHeaderHeight : kHeaderHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(_state.compact ? 0 : 20, 0, _state.compact ? 0 : 16, 0);
    row->setSpacing(10);
    auto *mark = new ProductMark(header);
    // Compact leaves no room for the name, so the mark stands alone in the centre and the row's
    // side margins are zero.
    if (_state.compact) {
        row->addWidget(mark, 0, Qt::AlignCenter);
        return header;
    }
    row->addWidget(mark);
    auto *name = new ElidedLabel(u"Orvel"_s, header);
    name->setObjectName(u"app-sidebar-name"_s);
    QFont font = name->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    name->setFont(font);
    row->addWidget(name, 1);
    return header;
}

QWidget *Sidebar::_buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(kSideMargin, 0, kSideMargin, 8);
    column->setSpacing(kEntryGap);
    // Asks ahead whether a group will have an entry, so that no heading or divider is added over
    // an empty group.
    const auto offered = [this](SidebarGroup group) {
        return std::ranges::any_of(shellSections(), [&](const ShellSection &s) { return s.group == group && _offers(s); });
    };
    if (offered(SidebarGroup::workspace)) {
        if (!_state.compact)
            column->addWidget(groupLabel(u"ÇALIŞMA ALANI"_s, u"app-sidebar-group-workspace"_s, body));
        _addEntries(column, body, SidebarGroup::workspace);
    }
    // The switch hides the whole group, divider and heading included, whatever the registry
    // offers.
    if (_state.creator && offered(SidebarGroup::creator)) {
        column->addWidget(new Divider(body));
        if (!_state.compact)
            column->addWidget(groupLabel(u"ORVEL CREATOR"_s, u"app-sidebar-group-creator"_s, body));
        _addEntries(column, body, SidebarGroup::creator);
        // The hint is the first thing to go when space is short: it needs both the full width and
        // the full height.
        if (!_state.compact && !_state.dense) {
            auto *hint = new QLabel(u"Orvel Creator Ayarlar’dan kapatılabilir."_s, body);
            hint->setObjectName(u"app-sidebar-creator-hint"_s);
            hint->setWordWrap(true);
            QFont small = hint->font();
            small.setPixelSize(12);
            hint->setFont(small);
            hint->setForegroundRole(QPalette::PlaceholderText);
            hint->setContentsMargins(12, 6, 4, 0);
            column->addWidget(hint);
        }
    }
    // Takes up the spare height, so the entries stay together at the top when the body is taller
    // than they need.
    column->addStretch(1);
    return body;
}

QWidget *Sidebar::_buildFooter()
{
    auto *footer = new QWidget;
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(kSideMargin, 8, kSideMargin, _state.dense ? 8 : 12);
    column->setSpacing(kEntryGap);
    // Adding the dock to this layout also makes the footer its parent, which takes it out of the
    // footer shown before.
    column->addWidget(_dock);
    column->addSpacing(6);
    _addEntries(column, footer, SidebarGroup::footer);
    return footer;
}

bool Sidebar::_offers(const ShellSection &section) const
{
    // Both the group check in _buildBody and _addEntries ask here, so a heading and the entries
    // under it cannot disagree.
    return _pages.isOffered(section.section, {.creator = _state.creator, .collaboration = _state.collaboration});
}

void Sidebar::_addEntries(QLayout *layout, QWidget *parent, SidebarGroup group)
{
    for (const ShellSection &section : shellSections()) {
        if (section.group == group && _offers(section))
            layout->addWidget(_entry(section, parent));
    }
}

SidebarItem *Sidebar::_entry(const ShellSection &section, QWidget *parent)
{
    // The click handler keeps this copy of the section, so it does not depend on the reference
    // passed in.
    const WorkspaceSection shown = section.section;
    auto *entry = new SidebarItem(_state.compact, _state.dense, section.icon, workspaceSectionLabel(shown),
                                  shown == _state.selected, [this, shown] { _onSelect(shown); }, parent);
    entry->setObjectName(u"app-sidebar-section-"_s + QString::number(workspaceSectionNumber(shown)));
    // The map only points at the entry, for setState to find it; the parent widget owns it.
    _entries.emplace(shown, entry);
    return entry;
}

} // namespace orvel
