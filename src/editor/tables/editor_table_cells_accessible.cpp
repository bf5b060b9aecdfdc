/*
 * Exposes the cells that a table view paints itself as accessible children. A factory gives each
 * grid or paged surface an `EditorTableCellsAccessible`, which asks the view for its cells and
 * creates a node per cell on demand. A node stores only the view and the cell's key, and goes back
 * through the view's interface for text, state, position and activation. `_cellIds` maps keys to
 * registered nodes, so a cell keeps one node while it is shown. `install()` has to run before Qt
 * can build these interfaces.
 */
#include "editor/tables/editor_table_cells_accessible.h"

#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_grid.h"

#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Goes by the object's type, not the class name Qt passes. Null leaves other objects to Qt's other
// factories.
QAccessibleInterface *accessibleTableView(const QString &, QObject *object)
{
    if (auto *grid = qobject_cast<EditorTableGrid *>(object))
        return new EditorTableCellsAccessible(grid, *grid);
    if (auto *surface = qobject_cast<EditorPagedTableSurface *>(object))
        return new EditorTableCellsAccessible(surface, *surface);
    return nullptr;
}

// A cell node: it reads its cell from the view each time, so it never holds stale text.
class TableCellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TableCellAccessible(QWidget *view, QString key) : _view(view), _key(std::move(key)) {}

    bool isValid() const override { return _node().has_value(); }
    // A cell has no QObject of its own, so its node is registered and found by id instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _table() ? _table()->window() : nullptr; }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return _table(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        const std::optional<EditorTableCellNode> node = _node();
        if (!node)
            return {};
        // An empty cell gets a spoken placeholder, since an empty name would leave nothing to
        // announce.
        if (kind == QAccessible::Name)
            return node->text.isEmpty() ? u"Boş hücre"_s : node->text;
        if (kind == QAccessible::Description && node->headingLevel > 0)
            return u"Başlık düzeyi %1"_s.arg(node->headingLevel);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const std::optional<EditorTableCellNode> node = _node();
        if (!node || !_view)
            return {};
        // Rounds outwards so the whole cell is covered: a left edge of 10.4 and a width of 20.2
        // become 10 and 21.
        const QRect local = node->rect.toAlignedRect();
        return QRect(_view->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        const std::optional<EditorTableCellNode> node = _node();
        // A node whose cell is gone still answers a plain cell; its state is what marks it
        // invalid.
        return node && node->header ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const std::optional<EditorTableCellNode> node = _node();
        if (!node) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = node->selected;
        state.invisible = !_view->isVisible();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must happen before the pointer turns into `void *`, because the action base
        // lies at a different address from the main one.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        // Checks that the cell is still shown before the key is handed to the view, which also
        // ensures that `_table()` is not null.
        if (actionName == pressAction() && _node())
            _table()->cells().activateAccessibleCell(_key);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    EditorTableCellsAccessible *_table() const
    {
        // The static cast relies on the factory having built the view's interface, so nodes may be
        // made only for views that the factory handles. Qt caches that interface, so repeated
        // queries return the same one.
        return _view ? static_cast<EditorTableCellsAccessible *>(QAccessible::queryAccessibleInterface(_view))
                     : nullptr;
    }
    std::optional<EditorTableCellNode> _node() const
    {
        const EditorTableCellsAccessible *table = _table();
        return table ? table->node(_key) : std::nullopt;
    }

    // Becomes null when the widget is destroyed, which turns the node invalid instead of leaving a
    // dangling pointer.
    QPointer<QWidget> _view;
    QString _key;
};

} // namespace

EditorTableCellsAccessible::EditorTableCellsAccessible(QWidget *widget, EditorAccessibleTableCells &cells)
    : QAccessibleWidget(widget, QAccessible::Table), _cells(cells)
{
}

EditorTableCellsAccessible::~EditorTableCellsAccessible()
{
    // The nodes are registered with Qt on their own, so they do not go away with this interface
    // unless deleted here.
    for (const QAccessible::Id id : std::as_const(_cellIds))
        QAccessible::deleteAccessibleInterface(id);
}

void EditorTableCellsAccessible::install()
{
    // The static initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleTableView);
        return true;
    }();
    Q_UNUSED(installed);
}

std::optional<EditorTableCellNode> EditorTableCellsAccessible::node(const QString &key) const
{
    for (const EditorTableCellNode &node : _cells.accessibleCells()) {
        if (node.key == key)
            return node;
    }
    return std::nullopt;
}

int EditorTableCellsAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + static_cast<int>(_cells.accessibleCells().size());
}

QAccessibleInterface *EditorTableCellsAccessible::_cellInterface(const QString &key) const
{
    // Reuses the registered node, so a client sees the same object for a cell on each request.
    auto found = _cellIds.constFind(key);
    if (found != _cellIds.cend())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface *cell = new TableCellAccessible(widget(), key);
    // Registration passes ownership to Qt's cache; from here the node is deleted through its id.
    _cellIds.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface *EditorTableCellsAccessible::child(int index) const
{
    // Widget children take the first indexes. With 2 of them and 6 cells, index 4 is cell 2 and
    // index 8 is past the end.
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    const QList<EditorTableCellNode> cells = _cells.accessibleCells();
    if (index - widgets >= cells.size())
        return nullptr;
    // Nodes of cells no longer shown go now, so a long session does not gather them.
    QSet<QString> shown;
    for (const EditorTableCellNode &node : cells)
        shown.insert(node.key);
    for (auto it = _cellIds.begin(); it != _cellIds.end();) {
        if (shown.contains(it.key())) {
            ++it;
        } else {
            // This destroys the node, so a pointer obtained earlier for a cell that has left the
            // view must not be used after this call.
            QAccessible::deleteAccessibleInterface(it.value());
            it = _cellIds.erase(it);
        }
    }
    return _cellInterface(cells[index - widgets].key);
}

int EditorTableCellsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Widget children are asked first, matching the index order of `child()`.
    const int own = QAccessibleWidget::indexOfChild(child);
    if (own >= 0)
        return own;
    const QList<EditorTableCellNode> cells = _cells.accessibleCells();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Looks up without creating: a cell that has no node yet cannot be the child asked about.
        const auto found = _cellIds.constFind(cells[i].key);
        if (found != _cellIds.cend() && QAccessible::accessibleInterface(*found) == child)
            return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return -1;
}

QAccessibleInterface *EditorTableCellsAccessible::childAt(int x, int y) const
{
    // The widget's own children (the cell editor, the draft bar) lie above the cells.
    if (QAccessibleInterface *own = QAccessibleWidget::childAt(x, y))
        return own;
    // Qt passes screen coordinates, while the cell rectangles are in the widget's own.
    const QPointF local = widget()->mapFromGlobal(QPoint(x, y));
    for (const EditorTableCellNode &node : _cells.accessibleCells()) {
        if (node.rect.contains(local))
            return _cellInterface(node.key);
    }
    return nullptr;
}

} // namespace orvel
