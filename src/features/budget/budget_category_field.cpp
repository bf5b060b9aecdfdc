/*
 * Extends a line edit with a list of matching names that opens below it. Typing, gaining the
 * focus, and moving or resizing while the list is open all lead to _refresh, which filters the
 * names, creates the list when it is first needed, fills it again and places it. A click on a name
 * goes to _choose, which writes it into the field and closes the list. The list is a child of the
 * window, so it can lie over the widgets below the field instead of being cut off at the field's
 * edges.
 */
#include "features/budget/budget_category_field.h"

#include "ui/widgets/orvel_icons.h"
#include "features/budget/budget_category_rows.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kCategoryFieldHeight = 44;
constexpr int kCategoryOptionHeight = 36;
constexpr int kCategoryOptionsMaxWidth = 360;

} // namespace

BudgetCategoryField::BudgetCategoryField(std::vector<QString> categories, const QString &hint, const QString &text,
                                         QWidget *parent)
    : QLineEdit(text, parent), _categories(std::move(categories))
{
    setObjectName(u"budget-category-field"_s);
    setPlaceholderText(hint);
    setMinimumHeight(kCategoryFieldHeight);
    const QColor muted = palette().color(QPalette::PlaceholderText);
    addAction(orvelIcon(OrvelIcon::label, muted), QLineEdit::LeadingPosition);
    if (!_categories.empty())
        addAction(orvelIcon(OrvelIcon::expandMore, muted), QLineEdit::TrailingPosition)
            ->setObjectName(u"budget-category-arrow"_s);
    // textEdited reports the user's typing but not setText, so _choose can write a name without
    // opening the list again.
    connect(this, &QLineEdit::textEdited, this, [this] { _refresh(); });
}

// The QPointer turns null if the window destroys the list first, and deleting null does nothing.
BudgetCategoryField::~BudgetCategoryField()
{
    // The list lies in the dialog, which may outlive the field.
    delete _list.data();
}

std::vector<QString> BudgetCategoryField::shownOptions() const
{
    std::vector<QString> names;
    if (_list && _list->isVisible()) {
        for (int row = 0; row < _list->count(); ++row)
            names.push_back(_list->item(row)->text());
    }
    return names;
}

QListWidget *BudgetCategoryField::optionsList() const { return _list; }

void BudgetCategoryField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    _refresh();
}

void BudgetCategoryField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (_list)
        _list->hide();
}

void BudgetCategoryField::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    if (_list && _list->isVisible())
        _refresh();
}

void BudgetCategoryField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    if (_list && _list->isVisible())
        _refresh();
}

void BudgetCategoryField::_refresh()
{
    // A field without the focus counts as having no options, which closes the list through the
    // same branch as a text that matches nothing.
    const std::vector<QString> options = hasFocus() ? budgetCategoryOptions(_categories, text()) : std::vector<QString>{};
    if (options.empty()) {
        if (_list)
            _list->hide();
        return;
    }
    if (!_list) {
        _list = new QListWidget(window());
        _list->setObjectName(u"budget-category-options"_s);
        // A click on the list must leave the focus in the field; otherwise focusOutEvent would
        // hide the list before the click could choose a name.
        _list->setFocusPolicy(Qt::NoFocus);
        _list->setUniformItemSizes(true);
        connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { _choose(item->text()); });
    }
    _list->clear();
    const QIcon icon = orvelIcon(OrvelIcon::label, palette().color(QPalette::PlaceholderText));
    for (const QString &name : options) {
        auto *item = new QListWidgetItem(icon, name);
        item->setSizeHint(QSize(0, kCategoryOptionHeight));
        _list->addItem(item);
    }
    // The list is placed in window coordinates because the window is its parent; it starts 2
    // pixels below the field.
    const QPoint below = mapTo(window(), QPoint(0, height() + 2));
    // The height fits the rows exactly: three options take 3 * 36 = 108 pixels plus the frame at
    // top and bottom. A field 500 wide gets a list of 360.
    _list->setGeometry(below.x(), below.y(), std::min(width(), kCategoryOptionsMaxWidth),
                       int(options.size()) * kCategoryOptionHeight + 2 * _list->frameWidth());
    _list->show();
    _list->raise();
}

void BudgetCategoryField::_choose(const QString &name)
{
    setText(name);
    setCursorPosition(int(name.size()));
    if (_list)
        _list->hide();
}

} // namespace orvel
