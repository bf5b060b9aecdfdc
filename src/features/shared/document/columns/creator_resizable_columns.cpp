/*
 * Lays out a row of columns whose content comes from a builder callback, choosing by width and
 * count between side by side, a scrolled row, a single column and tabs. Resize events,
 * configuration changes, new weights and scrolling lead to _relayout, which places boxes, mounts
 * panels in them and then discards whatever is no longer shown. Dividers turn pointer and key
 * input into resize calls on the owner widget, which recomputes weights, lays out again and
 * reports the result through a callback. The active column is not changed here: a tab click only
 * asks the owner, who answers with setConfiguration. Scrolling to that column is deferred until
 * the layout has finished.
 */
#include "features/shared/document/columns/creator_resizable_columns.h"

#include "ui/theme/orvel_theme.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Indexes count from 0 and labels from 1, so index 0 is shown as "Sütun 1".
QString columnLabel(int index) { return u"Sütun "_s + QString::number(index + 1); }

int rounded(double value) { return int(std::lround(value)); }

// Makes Qt build the dividers' accessible nodes with their resize actions.
void installDividerAccessibility();

} // namespace

// The 12 px strip between two columns: drag it, or step it with the arrow keys.
class CreatorColumnDivider final : public QWidget {
public:
    // The owner is held by reference and must outlive the divider. Index i stands between columns
    // i and i + 1.
    CreatorColumnDivider(CreatorResizableColumns &owner, int index, QWidget *parent)
        : QWidget(parent), _owner(owner), _index(index)
    {
        installDividerAccessibility();
        setObjectName(u"creator-column-divider-"_s + QString::number(index));
        setCursor(Qt::SplitHCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(u"Sütunları yeniden boyutlandır"_s);
        setAccessibleDescription(u"Ayraç "_s + QString::number(index + 1)
                                 + u". Komşu sütunları yeniden boyutlandırmak için artır veya azalt"_s);
        auto *line = new QWidget(this);
        line->setObjectName(u"creator-column-divider-line-"_s + QString::number(index));
        // Without this the line would take the presses that land on it, and a drag begun exactly
        // in the middle of the strip would not reach the divider.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, OrvelTheme::of(this->palette()).colors().outline);
        line->setPalette(palette);
        _line = line;
    }

    // One step of an arrow key or of the accessibility increase and decrease actions.
    void step(bool rightwards)
    {
        // Unlike a drag, each step is complete in itself: the owner applies and reports it at
        // once, with no start or end call.
        _owner.resizeFromKeyboard(_index, rightwards ? kCreatorColumnKeyboardStep : -kCreatorColumnKeyboardStep);
        setAccessibleDescription(u"Ayraç "_s + QString::number(_index + 1)
                                 + (rightwards ? u" sağa taşındı"_s : u" sola taşındı"_s));
    }

protected:
    // The line is one pixel wide and starts at half the width, so in a 12 px strip it stands at x
    // = 6. The rest of the strip is only grab area.
    void resizeEvent(QResizeEvent *) override { _line->setGeometry(width() / 2, 0, 1, height()); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Global coordinates are needed because the divider itself moves as the columns change.
        // Measured in its own coordinates, each relayout would shift the pointer's position and
        // distort the next difference.
        _lastX = event->globalPosition().x();
        _dragging = true;
        _owner.startResize(_index);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!_dragging)
            return;
        // Only the difference since the last event is passed on; the owner adds the differences
        // up. Positions 200, 205 and 202 send +5 and then -3.
        const double x = event->globalPosition().x();
        const double dx = x - _lastX;
        _lastX = x;
        _owner.updateResize(dx);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !_dragging)
            return;
        _dragging = false;
        _owner.endResize();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
            // A drag given up puts the weights back where it started.
            if (_dragging) {
                // With the flag cleared, later moves and the button's release return early, so the
                // abandoned drag never reaches endResize and its weights are not reported.
                _dragging = false;
                _owner.cancelResize();
                return;
            }
            // Outside a drag Escape is left to the base class, so a surrounding widget can still
            // react to it.
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            step(true);
            return;
        case Qt::Key_Left:
        case Qt::Key_Down:
            step(false);
            return;
        default:
            break;
        }
        QWidget::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        // Losing the focus in mid-drag gives the drag up in the same way as Escape, restoring the
        // starting weights.
        if (_dragging) {
            _dragging = false;
            _owner.cancelResize();
        }
        QWidget::focusOutEvent(event);
    }

private:
    CreatorResizableColumns &_owner;
    int _index;
    QWidget *_line;
    double _lastX = 0;
    bool _dragging = false;
};

namespace {

// The divider's accessible node: besides taking the focus, a screen reader steps it with the
// increase and decrease actions as the arrow keys do.
class ColumnDividerAccessible final : public QAccessibleWidget {
public:
    explicit ColumnDividerAccessible(CreatorColumnDivider *divider)
        : QAccessibleWidget(divider, QAccessible::Splitter), _divider(divider)
    {
    }

    // The base class's actions stay in the list, and doAction passes on to the base class whatever
    // is not an increase or decrease.
    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName == increaseAction())
            _divider->step(true);
        else if (actionName == decreaseAction())
            _divider->step(false);
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    CreatorColumnDivider *_divider;
};

// Qt asks an installed factory about objects of many kinds. Null for anything but a divider lets
// Qt go on to its other ways of finding an interface.
QAccessibleInterface *accessibleColumnDivider(const QString &, QObject *object)
{
    // The divider class has no Q_OBJECT macro, so its type is tested with dynamic_cast;
    // qobject_cast needs that macro.
    if (auto *divider = dynamic_cast<CreatorColumnDivider *>(object))
        return new ColumnDividerAccessible(divider);
    return nullptr;
}

// Each divider's constructor calls this, but the function-local static runs the lambda once per
// process, so the factory is registered a single time. It is declared ahead of the divider class
// because its definition needs that class complete.
void installDividerAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleColumnDivider);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// One tab of the strip: "Sütun n", underlined in the accent while it is the active column.
class CreatorColumnTab final : public QAbstractButton {
public:
    CreatorColumnTab(int index, QWidget *parent) : QAbstractButton(parent), _index(index)
    {
        setObjectName(u"creator-column-tab-"_s + QString::number(index));
        setText(columnLabel(index));
        setAccessibleName(columnLabel(index));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    int index() const { return _index; }
    // Painting follows _active and not the checked state, because a click on a checkable button
    // toggles the checked state by itself. Both are set together here so that accessibility tools
    // report the same tab as the one drawn.
    void setActive(bool active)
    {
        _active = active;
        setChecked(active);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const OrvelTheme &theme = OrvelTheme::of(palette());
        QFont font = this->font();
        // The elision below measures with this same font, so the wider bold text of the active tab
        // is shortened to what really fits.
        if (_active)
            font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(_active ? theme.accentText() : theme.colors().text);
        // Leaves 8 px free at each side and 2 px below for the underline: a tab 100 px wide gives
        // its text 84 px.
        const QRect textBox = rect().adjusted(8, 0, -8, -2);
        painter.drawText(textBox, Qt::AlignCenter,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width()));
        const int line = _active ? 2 : 1;
        painter.fillRect(QRect(0, height() - line, width(), line),
                         _active ? OrvelTheme::primary() : theme.colors().outline);
    }

private:
    int _index;
    bool _active = false;
};

// Builds the frames for the row, the single column and the tabs, all hidden. No layout runs here,
// so the builder is first called from a later resize or setConfiguration, not during construction.
CreatorResizableColumns::CreatorResizableColumns(Configuration configuration, ColumnBuilder builder,
                                                 std::function<void(const QList<double> &)> onWeightsChanged,
                                                 std::function<void(int)> onActiveColumnChanged, QWidget *parent)
    : QWidget(parent), _configuration(std::move(configuration)), _builder(std::move(builder)),
      _onWeightsChanged(std::move(onWeightsChanged)), _onActiveColumnChanged(std::move(onActiveColumnChanged))
{
    _weights = sanitizeCreatorColumnWeights(_configuration.weights, _configuration.columnCount);

    _horizontal = new QWidget(this);
    _horizontal->setObjectName(u"creator-resizable-columns-horizontal"_s);
    _row = new QWidget(_horizontal);
    _columnScroll = new QScrollBar(Qt::Horizontal, _horizontal);
    // Scrolling needs a whole relayout and not just a shift, since columns coming into view must
    // be built and those leaving it released. Value changes made by a running layout are ignored,
    // as that layout reads the value itself.
    connect(_columnScroll, &QScrollBar::valueChanged, this, [this] {
        if (!_layingOut)
            _relayout();
    });

    _single = new QWidget(this);
    _single->setObjectName(u"creator-resizable-columns-single"_s);

    _tabs = new QWidget(this);
    _tabs->setObjectName(u"creator-resizable-columns-tabs"_s);
    auto *tabBar = new QWidget(_tabs);
    tabBar->setObjectName(u"creator-resizable-columns-tab-bar"_s);
    tabBar->setFixedHeight(int(kCreatorColumnTabStripHeight));
    tabBar->setAutoFillBackground(true);
    _tabScroll = new QScrollArea(tabBar);
    _tabScroll->setObjectName(u"creator-resizable-columns-tab-scroll"_s);
    _tabScroll->setFrameShape(QFrame::NoFrame);
    _tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _tabStrip = new QWidget;
    // The scroll area takes ownership of the strip. It is not set to resize its widget, so
    // _layoutTabs has to give the strip its size.
    _tabScroll->setWidget(_tabStrip);
    auto *barLayout = new QVBoxLayout(tabBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(_tabScroll);
    _activeHost = new QWidget(_tabs);
    // The active column takes part in focus traversal as one group.
    _activeHost->setFocusPolicy(Qt::NoFocus);
    auto *tabsLayout = new QVBoxLayout(_tabs);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->setSpacing(0);
    tabsLayout->addWidget(tabBar);
    tabsLayout->addWidget(_activeHost, 1);
    auto *activeLayout = new QVBoxLayout(_activeHost);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    auto *singleLayout = new QVBoxLayout(_single);
    singleLayout->setContentsMargins(0, 0, 0, 0);

    _horizontal->hide();
    _single->hide();
    _tabs->hide();
}

// A panel that was already deleted elsewhere has left a null QPointer behind, and deleting null
// does nothing.
CreatorResizableColumns::~CreatorResizableColumns()
{
    // The contents go first, while the frames they stand in are still whole.
    for (auto &[index, panel] : _panels)
        delete panel.data();
}

// Takes over the owner's new state. The comparisons with the old configuration must come before it
// is replaced, and the relayout last, since it reads both the configuration and the weights.
void CreatorResizableColumns::setConfiguration(Configuration configuration)
{
    const bool countChanged = configuration.columnCount != _configuration.columnCount;
    for (auto it = _panels.begin(); it != _panels.end();) {
        if (it->first >= configuration.columnCount) {
            if (it->second)
                it->second->deleteLater();
            it = _panels.erase(it);
        } else {
            ++it;
        }
    }
    // A drag's starting weights and widths belong to the old number of columns. Once it is
    // dropped, further moves of the divider find no active resize and do nothing.
    if (countChanged)
        _activeResize.reset();
    // New weights are compared with the previous configuration, not with the weights on screen. If
    // {1, 1} is sent again after the user dragged to {1.2, 0.8}, the drag's result stays. During a
    // drag the user's weights also win over a changed configuration.
    if (!_activeResize
        && (countChanged || !sameCreatorColumnWeights(configuration.weights, _configuration.weights)))
        _weights = sanitizeCreatorColumnWeights(configuration.weights, configuration.columnCount);
    _configuration = std::move(configuration);
    _relayout();
}

// Null for a column that is not mounted, for example one scrolled out of view or behind another
// tab. The pointer should not be kept, because a relayout may release the panel.
QWidget *CreatorResizableColumns::panel(int index) const
{
    const auto it = _panels.find(index);
    return it == _panels.end() ? nullptr : it->second.data();
}

int CreatorResizableColumns::horizontalOffset() const { return _columnScroll->value(); }

// Brings an out-of-range active column into bounds: 5 with three columns gives 2. Zero columns are
// handled apart, as std::clamp must not get an upper bound below the lower one.
int CreatorResizableColumns::_activeIndex() const
{
    const int n = _configuration.columnCount;
    return n <= 0 ? 0 : std::clamp(_configuration.activeColumn, 0, n - 1);
}

void CreatorResizableColumns::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

void CreatorResizableColumns::_relayout()
{
    // Changing geometry, visibility or scroll range can call back into this widget. The flag keeps
    // such a nested call from rearranging boxes and slots while the outer layout is walking them.
    if (_layingOut)
        return;
    _layingOut = true;
    const int n = _configuration.columnCount;
    _arrangement = creatorColumnsArrangementFor(width(), n);
    _horizontal->setVisible(_arrangement == CreatorColumnsArrangement::sideBySide
                            || _arrangement == CreatorColumnsArrangement::scrolling);
    _single->setVisible(_arrangement == CreatorColumnsArrangement::single);
    _tabs->setVisible(_arrangement == CreatorColumnsArrangement::tabs);
    for (QWidget *frame : {_horizontal, _single, _tabs})
        frame->setGeometry(rect());

    switch (_arrangement) {
    case CreatorColumnsArrangement::empty:
        // Empty widths also switch resizing off: startResize and resizeFromKeyboard check the
        // divider against this list and so refuse every index. The single and tabs cases clear it
        // for the same effect.
        _laidOutWidths.clear();
        _itemExtents.clear();
        _itemOffsets.clear();
        _releaseUnmounted({});
        _dropUnused({}, {});
        _maybeReveal(RevealSurface::none);
        break;
    case CreatorColumnsArrangement::sideBySide:
        _itemExtents.clear();
        _itemOffsets.clear();
        _maybeReveal(RevealSurface::none);
        _layoutRow(creatorSideBySideColumnWidths(width(), _weights), false);
        break;
    case CreatorColumnsArrangement::scrolling: {
        // Has to be asked before the offsets and widths below are overwritten, since it judges by
        // the positions of the previous layout.
        const bool wasVisible = _isActiveColumnFullyVisible();
        const QList<double> widths = creatorScrollColumnWidths(width(), _weights);
        const bool widthsMoved = !sameCreatorColumnWeights(widths, _laidOutWidths);
        _itemExtents = creatorScrollItemExtents(widths);
        _itemOffsets = creatorPrefixOffsets(_itemExtents);
        // If the active column was in full view and the widths changed, it is brought back into
        // view. With unchanged widths, as in plain scrolling, nothing is requested, so the user
        // can scroll away from it.
        _maybeReveal(RevealSurface::columns, wasVisible && widthsMoved);
        _layoutRow(widths, true);
        break;
    }
    case CreatorColumnsArrangement::single:
        _laidOutWidths.clear();
        _itemExtents.clear();
        _itemOffsets.clear();
        _maybeReveal(RevealSurface::none);
        _layoutSingle();
        break;
    case CreatorColumnsArrangement::tabs:
        _laidOutWidths.clear();
        _itemExtents.clear();
        _itemOffsets.clear();
        _maybeReveal(RevealSurface::tabs);
        _layoutTabs();
        break;
    }
    _layingOut = false;
}

// Places the columns and dividers and records the widths that later resizes start from. Side by
// side, boxes stand directly in the row; when scrolling, each visible column gets a slot that
// holds its box and the divider to its right.
void CreatorResizableColumns::_layoutRow(const QList<double> &widths, bool scrolling)
{
    _laidOutWidths = widths;
    const int n = int(widths.size());
    const int barHeight = scrolling ? _columnScroll->sizeHint().height() : 0;
    _columnScroll->setVisible(scrolling);
    _row->setGeometry(0, 0, width(), height() - barHeight);
    _columnScroll->setGeometry(0, height() - barHeight, width(), barHeight);

    QList<int> mounted;
    QList<int> dividers;
    if (!scrolling) {
        _columnScroll->setValue(0);
        double x = 0;
        for (int i = 0; i < n; ++i) {
            QWidget *box = _box(i);
            box->setParent(_row);
            // Both edges are rounded and the width is their difference, so fractions do not add up
            // along the row: from 10.4 to 20.8 the box runs from 10 to 21 and is 11 px wide.
            box->setGeometry(rounded(x), 0, rounded(x + widths[i]) - rounded(x), _row->height());
            box->show();
            _mountIn(i, box);
            mounted << i;
            x += widths[i];
            if (i + 1 < n) {
                CreatorColumnDivider *divider = _divider(i);
                divider->setParent(_row);
                divider->setGeometry(rounded(x), 0, int(kCreatorColumnDividerWidth), _row->height());
                divider->show();
                dividers << i;
                x += kCreatorColumnDividerWidth;
            }
        }
        // By now the loop has moved the boxes and dividers in use into the row. Deleting the slots
        // earlier would delete those still inside them.
        for (auto &[index, slot] : _slots)
            delete slot.data();
        _slots.clear();
    } else {
        const double total = _itemOffsets.isEmpty() ? 0 : _itemOffsets.last() + _itemExtents.last();
        // The largest offset is the part that does not fit: a content of 900 px in a width of 600
        // gives a range of 0 to 300.
        _columnScroll->setRange(0, std::max(0, rounded(total) - width()));
        _columnScroll->setPageStep(width());
        _columnScroll->setSingleStep(24);
        // Read after the range is set, because a smaller range may have just lowered the value.
        const double offset = _columnScroll->value();
        // Only the columns that reach into the viewport are built.
        for (int i = 0; i < n; ++i) {
            const double start = _itemOffsets[i];
            const double end = start + _itemExtents[i];
            // Columns that merely touch an edge are left out. At offset 300 and width 600, one
            // spanning 0 to 300 and one starting at 900 are both skipped.
            if (end <= offset || start >= offset + width())
                continue;
            QPointer<QWidget> &slot = _slots[i];
            if (!slot) {
                slot = new QWidget(_row);
                slot->setObjectName(u"creator-column-slot-"_s + QString::number(i));
            }
            slot->setGeometry(rounded(start - offset), 0, rounded(_itemExtents[i]), _row->height());
            slot->show();
            QWidget *box = _box(i);
            box->setParent(slot);
            box->setGeometry(0, 0, rounded(widths[i]), _row->height());
            box->show();
            _mountIn(i, box);
            mounted << i;
            if (i + 1 < n) {
                CreatorColumnDivider *divider = _divider(i);
                divider->setParent(slot);
                divider->setGeometry(rounded(widths[i]), 0, int(kCreatorColumnDividerWidth), _row->height());
                divider->show();
                dividers << i;
            }
        }
        for (auto it = _slots.begin(); it != _slots.end();) {
            if (!mounted.contains(it->first)) {
                // The box and divider in it are taken out first: they may come back.
                for (QObject *child : it->second->children()) {
                    if (auto *widget = qobject_cast<QWidget *>(child)) {
                        widget->hide();
                        widget->setParent(_row);
                    }
                }
                delete it->second.data();
                it = _slots.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The panels must leave before the boxes go: _dropUnused deletes boxes at once, along with any
    // child still inside.
    _releaseUnmounted(mounted);
    _dropUnused(mounted, dividers);
}

void CreatorResizableColumns::_layoutSingle()
{
    QWidget *box = _box(0);
    // The box joins the layout only when it comes from another frame, so repeated layouts do not
    // add it again.
    if (box->parent() != _single) {
        box->setParent(_single);
        _single->layout()->addWidget(box);
    }
    box->show();
    _mountIn(0, box);
    _releaseUnmounted({0});
    _dropUnused({0}, {});
}

void CreatorResizableColumns::_layoutTabs()
{
    const int n = _configuration.columnCount;
    // Buttons are removed and added at the end, so the button at position i keeps index i and the
    // others survive a change of count.
    while (_tabButtons.size() > n)
        delete _tabButtons.takeLast();
    while (_tabButtons.size() < n) {
        auto *tab = new CreatorColumnTab(int(_tabButtons.size()), _tabStrip);
        connect(tab, &QAbstractButton::clicked, this, [this, tab] {
            // The click has already toggled the button's checked state. This puts it back to match
            // the real active column, and the tab becomes active only if the owner accepts the
            // request.
            tab->setActive(tab->index() == _activeIndex());
            selectTab(tab->index());
        });
        tab->show();
        _tabButtons.push_back(tab);
    }
    _tabWidth = creatorColumnTabWidth(width(), n);
    // A visible horizontal bar takes its height from the strip, so that the tabs and their
    // underlines stay above it.
    const int tabHeight = int(kCreatorColumnTabStripHeight) - (_tabScroll->horizontalScrollBar()->isVisible()
                                                                    ? _tabScroll->horizontalScrollBar()->height()
                                                                    : 0);
    _tabStrip->resize(rounded(_tabWidth * n), tabHeight);
    const int active = _activeIndex();
    for (int i = 0; i < n; ++i) {
        // Rounding both edges leaves no gaps or overlaps: a tab width of 33.4 gives edges 0, 33,
        // 67 and 100, thus widths of 33, 34 and 33.
        _tabButtons[i]->setGeometry(rounded(_tabWidth * i), 0, rounded(_tabWidth * (i + 1)) - rounded(_tabWidth * i),
                                    tabHeight);
        _tabButtons[i]->setActive(i == active);
    }
    QWidget *box = _box(active);
    if (box->parent() != _activeHost) {
        box->setParent(_activeHost);
        _activeHost->layout()->addWidget(box);
    }
    box->show();
    _mountIn(active, box);
    _releaseUnmounted({active});
    _dropUnused({active}, {});
}

QWidget *CreatorResizableColumns::_box(int index)
{
    // The QPointer turns null when the box is deleted along with a parent, and the next call then
    // makes a new box. The caller moves the box into its frame.
    QPointer<QWidget> &box = _boxes[index];
    if (!box) {
        box = new QWidget(this);
        box->setObjectName(u"creator-column-"_s + QString::number(index));
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return box;
}

CreatorColumnDivider *CreatorResizableColumns::_divider(int index)
{
    QPointer<CreatorColumnDivider> &divider = _dividers[index];
    if (!divider)
        divider = new CreatorColumnDivider(*this, index, _row);
    return divider;
}

QWidget *CreatorResizableColumns::_panelFor(int index)
{
    QPointer<QWidget> &panel = _panels[index];
    if (!panel) {
        // The builder runs when a column is first mounted and again each time it returns after
        // release. It must return a widget, as the result is used right away; an object name it
        // has set is kept.
        panel = _builder(index);
        panel->setObjectName(panel->objectName().isEmpty() ? u"CreatorResizableColumnContent"_s + QString::number(index)
                                                           : panel->objectName());
    }
    return panel;
}

void CreatorResizableColumns::_mountIn(int index, QWidget *box)
{
    QWidget *panel = _panelFor(index);
    // A panel already in its box is left alone, so a relayout does not take it out and put it
    // back.
    if (panel->parent() != box) {
        panel->setParent(box);
        box->layout()->addWidget(panel);
    }
    panel->show();
}

void CreatorResizableColumns::_releaseUnmounted(const QList<int> &mounted)
{
    for (auto it = _panels.begin(); it != _panels.end();) {
        if (mounted.contains(it->first)) {
            ++it;
            continue;
        }
        // Off the screen the content goes, as a column that leaves the view loses its state.
        if (QWidget *panel = it->second.data()) {
            panel->hide();
            // Taken out of its box, the panel is not deleted with it. Deferred deletion lets an
            // event handler of the panel that may still be running finish first.
            panel->setParent(nullptr);
            panel->deleteLater();
        }
        it = _panels.erase(it);
    }
}

void CreatorResizableColumns::_dropUnused(const QList<int> &boxes, const QList<int> &dividers)
{
    for (auto it = _boxes.begin(); it != _boxes.end();) {
        if (boxes.contains(it->first)) {
            ++it;
            continue;
        }
        delete it->second.data();
        it = _boxes.erase(it);
    }
    for (auto it = _dividers.begin(); it != _dividers.end();) {
        if (dividers.contains(it->first)) {
            ++it;
            continue;
        }
        delete it->second.data();
        it = _dividers.erase(it);
    }
    // The other arrangements have no use for tab buttons; _layoutTabs makes them anew when the
    // tabs return.
    if (_arrangement != CreatorColumnsArrangement::tabs) {
        qDeleteAll(_tabButtons);
        _tabButtons.clear();
    }
}

// Applies weights without telling the owner. Steps of a drag and its cancellation use only this;
// endResize and resizeFromKeyboard do the reporting.
void CreatorResizableColumns::_setWeights(const QList<double> &weights)
{
    _weights = weights;
    _relayout();
}

void CreatorResizableColumns::startResize(int divider)
{
    if (divider < 0 || divider + 1 >= _laidOutWidths.size())
        return;
    // Copies both weights and widths, because every relayout during the drag overwrites
    // _laidOutWidths. With three columns laid out, dividers 0 and 1 pass the check above.
    _activeResize = ActiveResize{divider, _weights, _laidOutWidths, 0};
}

void CreatorResizableColumns::updateResize(double dx)
{
    if (!_activeResize)
        return;
    // Moves of +5 and -3 are computed as one shift of +2 from the starting widths, so the rounding
    // of single steps cannot pile up.
    _activeResize->delta += dx;
    // Always from the drag's start, never from the previous step.
    const auto next = creatorColumnWeightsForDelta(_activeResize->dividerIndex, _activeResize->startWeights,
                                                   _activeResize->startWidths, _activeResize->delta);
    if (next && !sameCreatorColumnWeights(*next, _weights))
        _setWeights(*next);
}

void CreatorResizableColumns::endResize()
{
    if (!_activeResize)
        return;
    // Cleared before the callback, so that an owner who answers with setConfiguration has its
    // weights accepted instead of being treated as interrupting a drag.
    _activeResize.reset();
    if (_onWeightsChanged)
        _onWeightsChanged(_weights);
}

void CreatorResizableColumns::cancelResize()
{
    if (!_activeResize)
        return;
    // The starting weights are copied out because the reset destroys the record that holds them.
    const QList<double> start = _activeResize->startWeights;
    _activeResize.reset();
    if (!sameCreatorColumnWeights(start, _weights))
        _setWeights(start);
}

void CreatorResizableColumns::resizeFromKeyboard(int divider, double delta)
{
    if (divider < 0 || divider + 1 >= _laidOutWidths.size())
        return;
    // Starts from the current weights and widths, so each key press builds on the one before. When
    // no weights come back, or equal ones, neither a layout nor a report follows.
    const auto next = creatorColumnWeightsForDelta(divider, _weights, _laidOutWidths, delta);
    if (!next || sameCreatorColumnWeights(*next, _weights))
        return;
    _setWeights(*next);
    if (_onWeightsChanged)
        _onWeightsChanged(_weights);
}

void CreatorResizableColumns::selectTab(int index)
{
    if (index < 0 || index >= _configuration.columnCount || index == _activeIndex())
        return;
    // The focus is cleared before the owner is told, so the focused widget gets its focus-out
    // event while its column is still mounted. The owner's answer may release that column.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (_onActiveColumnChanged)
        _onActiveColumnChanged(index);
}

// True only if the active column was already the one last revealed in the scrolled row, with the
// same count, and lies wholly in view. At offset 100 and width 600, a column from 100 to 700
// counts, while one from 101 to 701 does not.
bool CreatorResizableColumns::_isActiveColumnFullyVisible() const
{
    const int k = _activeIndex();
    if (_revealedSurface != RevealSurface::columns || _revealedIndex != k
        || _revealedCount != _configuration.columnCount || k >= _itemOffsets.size() || k >= _laidOutWidths.size())
        return false;
    const double start = _itemOffsets[k];
    const double offset = _columnScroll->value();
    return offset <= start && start + _laidOutWidths[k] <= offset + width();
}

void CreatorResizableColumns::_maybeReveal(RevealSurface surface, bool preserveActiveVisibility)
{
    const int k = _activeIndex();
    // A reveal is due when the active column, the request value, the count or the surface differs
    // from the last one recorded. Changing revealRequest alone therefore repeats the reveal of the
    // same column.
    const bool isNew = !(_revealedIndex == k && _revealedRequest == _configuration.revealRequest
                         && _revealedCount == _configuration.columnCount && _revealedSurface == surface);
    if (!isNew && !preserveActiveVisibility)
        return;
    if (isNew) {
        _revealedIndex = k;
        _revealedRequest = _configuration.revealRequest;
        _revealedCount = _configuration.columnCount;
        _revealedSurface = surface;
    }
    // The number grows even when there is nothing to reveal, which makes a reveal still waiting
    // from an earlier arrangement outdated.
    const int ticket = ++_revealTicket;
    if (surface == RevealSurface::none)
        return;
    // Waits for the event loop, because at this point the caller has not yet placed the row or
    // tabs and the bar's range may be old. With this widget as context, the timer does not fire
    // after its destruction.
    QTimer::singleShot(0, this, [this, surface, ticket] { _reveal(surface, ticket); });
}

void CreatorResizableColumns::_reveal(RevealSurface surface, int ticket)
{
    if (ticket != _revealTicket)
        return;
    // Position and sizes are read now and not when the reveal was requested, so they match the
    // finished layout. For tabs the start is index times tab width: tab 2 at 120 px starts at 240.
    const int k = _activeIndex();
    QScrollBar *bar = surface == RevealSurface::tabs ? _tabScroll->horizontalScrollBar() : _columnScroll;
    const double start = surface == RevealSurface::tabs ? k * _tabWidth : (k < _itemOffsets.size() ? _itemOffsets[k] : 0);
    const double itemWidth = surface == RevealSurface::tabs ? _tabWidth
                                                            : (k < _laidOutWidths.size() ? _laidOutWidths[k] : 0);
    const double viewport = surface == RevealSurface::tabs ? _tabScroll->viewport()->width() : width();
    // Without a target the bar stays where it is. Moving the column bar triggers another relayout,
    // which builds the columns that have come into view.
    if (const auto target = creatorRevealScrollOffset(start, itemWidth, bar->value(), viewport, bar->maximum()))
        bar->setValue(rounded(*target));
}

} // namespace orvel
