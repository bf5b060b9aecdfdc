/*
 * Works out the due date figures and makes the group headings for the inventory page, both as free
 * functions without state of their own.
 */
#include "features/creator/inventory/device_inventory_views.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {

CreatorInventoryCounts countCreatorInventory(const std::vector<CreatorDevice> &devices, const QDate &today)
{
    CreatorInventoryCounts counts;
    for (const CreatorDevice &device : devices) {
        // A record without a due date is neither soon due nor overdue.
        if (!device.dueDate())
            continue;
        // Negative once the due day has passed. If today is the 10th, a record due on the 9th
        // gives -1 and is overdue, the 10th to the 17th give 0 to 7 and are soon due, and the 18th
        // counts in neither.
        const qint64 days = today.daysTo(device.dueDate()->date());
        counts.soonDue += days >= 0 && days <= 7;
        counts.overdue += days < 0;
    }
    return counts;
}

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
