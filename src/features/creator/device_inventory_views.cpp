/*
 * Builds the widgets of the device inventory, a tile per record and a heading per category group,
 * and counts the records that are due soon or overdue. The callers pass in today's date, so a tile
 * and the counts agree when given the same day. A tile turns its record into fixed texts while it
 * is constructed and keeps only its form and callbacks, so a changed record needs a new tile.
 * Editing and deleting are left to the callbacks, reached through the tile's menu or, in the dense
 * form, by a click.
 */
#include "features/creator/device_inventory_views.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/budget_date_text.h"
#include "features/shared/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A record due today is not overdue yet, and one without a due date never is.
bool isOverdue(const CreatorDevice &device, const QDate &today)
{
    return device.dueDate() && device.dueDate()->date() < today;
}

// The label has no parent yet, so the error colour is taken from the palette of `context`, the
// widget it will be placed in.
QLabel *line(const QString &text, bool error, const QWidget *context)
{
    auto *label = new QLabel(text);
    label->setFont(smallBodyFont(label->font()));
    if (error) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, OrvelTheme::of(context->palette()).error());
        label->setPalette(colours);
    }
    return label;
}

} // namespace

// Records without a due date count in neither figure.
CreatorInventoryCounts countCreatorInventory(const std::vector<CreatorDevice> &devices, const QDate &today)
{
    CreatorInventoryCounts counts;
    for (const CreatorDevice &device : devices) {
        if (!device.dueDate())
            continue;
        // With today the 10th, a due day on the 10th gives 0 and one on the 17th gives 7, both
        // soon; the 18th gives 8 and counts nowhere; the 9th gives -1 and is overdue.
        const qint64 days = today.daysTo(device.dueDate()->date());
        counts.soonDue += days >= 0 && days <= 7;
        counts.overdue += days < 0;
    }
    return counts;
}

DeviceInventoryTile::DeviceInventoryTile(const CreatorDevice &device, std::optional<QString> categoryName, bool dense,
                                         bool highlighted, const QDate &today, Actions actions, QWidget *parent)
    : QWidget(parent), _dense(dense), _actions(std::move(actions))
{
    // A record without an id is named with 0.
    const QString id = QString::number(device.id().value_or(0));
    setObjectName(highlighted ? u"calendar-highlight-device-"_s + id : u"creator-device-tile-"_s + id);
    setAttribute(Qt::WA_StyledBackground);
    const QColor primary = OrvelTheme::primary();
    // The highlight takes precedence over the dense frame. A regular tile that is not highlighted
    // gets no frame.
    if (highlighted) {
        QColor fill = primary;
        fill.setAlphaF(0.12);
        // The fill is written out as rgba because QColor::name() leaves the opacity out by
        // default.
        setStyleSheet(u"#%1 { background: rgba(%2,%3,%4,%5); border: 2px solid %6; border-radius: 9px; }"_s.arg(
            objectName(), QString::number(fill.red()), QString::number(fill.green()), QString::number(fill.blue()),
            QString::number(fill.alphaF()), primary.name()));
    } else if (dense) {
        setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 9px; }"_s.arg(objectName(),
                                                                                 palette().color(QPalette::Mid).name()));
    }
    const bool overdue = isOverdue(device, today);
    // A received day in the future counts as held for 0 days.
    const bool received = device.receivedDate().has_value();
    // Received on the 3rd with today the 10th gives 7; received on the 12th gives -2, raised to 0.
    // Without a received date both forms show another text instead of this number.
    const QString heldDays = QString::number(received ? std::max<qint64>(0, device.receivedDate()->date().daysTo(today)) : 0);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(dense ? 10 : 4, dense ? 6 : 8, 4, dense ? 6 : 8);
    auto *icon = new QLabel;
    const int iconSize = dense ? 20 : 28;
    icon->setPixmap(orvelIcon(OrvelIcon::inventory, primary).pixmap(iconSize, iconSize));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(device.name());
    name->setObjectName(u"creator-device-tile-name"_s);
    texts->addWidget(name);
    const QString due = device.dueDate() ? formatBudgetDate(*device.dueDate()) : QString();
    const QString receivedOn = received ? formatBudgetDate(*device.receivedDate()) : QString();
    if (dense) {
        const QString receivedPart =
            received ? u"İlk geliş "_s + receivedOn + u" · "_s + heldDays + u" gün"_s : u"İlk geliş yok"_s;
        auto *subtitle = new QHBoxLayout;
        subtitle->setSpacing(0);
        subtitle->addWidget(line(receivedPart + u"  ·  "_s, false, this));
        // The due part is a label of its own, so that only it takes the error colour when the
        // record is overdue.
        QLabel *duePart = line(device.dueDate() ? u"Teslim "_s + due : u"Teslim tarihi yok"_s, overdue, this);
        duePart->setObjectName(u"creator-device-tile-due"_s);
        subtitle->addWidget(duePart);
        subtitle->addStretch(1);
        texts->addLayout(subtitle);
    } else {
        // Only the regular form shows the category; the dense line leaves it out.
        texts->addWidget(line(categoryName.value_or(u"Kategorisiz"_s), false, this));
        texts->addWidget(line(received ? heldDays + u" gündür sende · İlk geliş: "_s + receivedOn
                                       : u"İlk geliş tarihi belirtilmedi"_s,
                              false, this));
        QLabel *duePart = line(device.dueDate() ? u"Son teslim: "_s + due : u"Son teslim tarihi belirtilmedi"_s, overdue, this);
        duePart->setObjectName(u"creator-device-tile-due"_s);
        texts->addWidget(duePart);
    }
    row->addLayout(texts, 1);
    auto *more = new OrvelIconButton(OrvelIcon::more, u"Kayıt seçenekleri"_s);
    more->setObjectName(u"creator-device-tile-menu"_s);
    auto *menu = new QMenu(more);
    menu->setObjectName(u"creator-device-menu"_s);
    // Both callbacks have to be set by the caller, as calling an empty std::function throws.
    connect(menu->addAction(u"Düzenle"_s), &QAction::triggered, this, [this] { _actions.edit(); });
    connect(menu->addAction(u"Sil"_s), &QAction::triggered, this, [this] { _actions.remove(); });
    // popup returns at once instead of waiting for a choice. The menu opens at the button's lower
    // left corner.
    connect(more, &QToolButton::clicked, menu, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    row->addWidget(more, 0, Qt::AlignTop);
}

// Acts on the release and only inside the tile, so a press can be called off by dragging out
// before letting go. Clicks on the menu button are handled by the button and do not open the
// editor.
void DeviceInventoryTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (_dense && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _actions.edit();
    QWidget::mouseReleaseEvent(event);
}

// The tight form drops the margins except 4 px below. The title takes the spare width, which
// pushes the count to the right edge.
QWidget *deviceGroupHeader(const QString &name, int count, bool tight)
{
    auto *header = new QWidget;
    header->setObjectName(u"creator-device-group-"_s + name);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(tight ? 0 : 4, tight ? 0 : 8, tight ? 0 : 4, tight ? 4 : 8);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIcon(OrvelIcon::folder, OrvelTheme::primary()).pixmap(20, 20));
    row->addWidget(icon);
    auto *title = new QLabel(name);
    title->setFont(smallTitleFont(title->font()));
    row->addWidget(title, 1);
    auto *number = new QLabel(QString::number(count));
    number->setObjectName(u"device-group-count"_s);
    number->setFont(smallBodyFont(number->font()));
    row->addWidget(number);
    return header;
}

} // namespace orvel
