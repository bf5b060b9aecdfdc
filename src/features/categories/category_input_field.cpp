/*
 * Sets up a one-line input whose Enter key and trailing button both end in the `submitted`
 * callback; the text itself stays in the line edit for the owner to read and clear. The owner also
 * drives setBusy(), which swaps the button for the progress circle.
 */
#include "features/categories/category_input_field.h"

#include "ui/widgets/orvel_icons.h"
#include "features/shared/widgets/busy_circle.h"

#include <QAction>
#include <QEvent>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kCategoryInputHeight = 46;
constexpr int kCategoryInputBusySize = 18;
constexpr int kCategoryInputBusyInset = 12;

} // namespace

CategoryInputField::CategoryInputField(std::function<void()> submitted, QWidget *parent)
    : HintedLineEdit(parent), _submitted(std::move(submitted)), _leading(new QAction(this)), _add(new QAction(this)),
      _busyCircle(new BusyCircle(kCategoryInputBusySize, 2, this))
{
    setObjectName(u"category-input"_s);
    setHint(u"Kategori yazın ve Enter'a basın"_s);
    setFixedHeight(kCategoryInputHeight);
    QLineEdit::addAction(_leading, QLineEdit::LeadingPosition);
    _add->setObjectName(u"category-add"_s);
    _add->setToolTip(u"Kategori ekle (Ctrl+N)"_s);
    QLineEdit::addAction(_add, QLineEdit::TrailingPosition);
    connect(_add, &QAction::triggered, this, [this] {
        if (!_busy)
            _submitted();
    });
    // Enter does not look at `_busy`, unlike the button, so the callback can also be called during
    // an add.
    connect(this, &QLineEdit::returnPressed, this, [this] { _submitted(); });
    _busyCircle->hide();
    _applyIcons();
}

void CategoryInputField::setBusy(bool busy)
{
    _busy = busy;
    _add->setEnabled(!busy);
    _add->setVisible(!busy);
    _busyCircle->setVisible(busy);
    // The circle is a plain child that the line edit knows nothing of, so 18 + 12 = 30 pixels are
    // kept free at the right, or long text would run under it.
    setTextMargins(0, 0, busy ? kCategoryInputBusySize + kCategoryInputBusyInset : 0, 0);
    refitHint();
}

void CategoryInputField::resizeEvent(QResizeEvent *event)
{
    HintedLineEdit::resizeEvent(event);
    _busyCircle->move(width() - kCategoryInputBusyInset - kCategoryInputBusySize, (height() - kCategoryInputBusySize) / 2);
}

void CategoryInputField::changeEvent(QEvent *event)
{
    HintedLineEdit::changeEvent(event);
    // Icons are drawn in fixed colours, so a theme change needs new ones.
    if (event->type() == QEvent::PaletteChange)
        _applyIcons();
}

void CategoryInputField::_applyIcons()
{
    _leading->setIcon(orvelIcon(OrvelIcon::newFolder, palette().color(QPalette::PlaceholderText)));
    _add->setIcon(orvelIcon(OrvelIcon::arrowUp, palette().color(QPalette::Text)));
}

} // namespace orvel
