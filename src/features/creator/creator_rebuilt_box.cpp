#include "features/creator/creator_rebuilt_box.h"

#include <QVBoxLayout>
#include <QWidget>

namespace orvel {

QWidget *creatorRebuiltBox(const QString &key)
{
    auto *box = new QWidget;
    box->setObjectName(key);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return box;
}

void clearCreatorBox(QWidget *box)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A button of the old content may be the one whose press rebuilds.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace orvel
