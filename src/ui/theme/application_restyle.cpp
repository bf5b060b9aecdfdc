#include "ui/theme/application_restyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <vector>

namespace orvel {

void restyleApplication(const QPalette &palette, const QString &styleSheet)
{
    if (qApp->styleSheet() != styleSheet) {
        QApplication::setPalette(palette);
        qApp->setStyleSheet(styleSheet);
        return;
    }
    // A widget not styled yet is styled from the new palette when it is first shown. Widgets
    // may go while they hear of the change.
    std::vector<QPointer<QWidget>> styled;
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->testAttribute(Qt::WA_WState_Polished))
            styled.emplace_back(widget);
    // Unstyled first: a widget's palette then holds no colour of the old sheet for the new
    // one to read its roles from.
    for (const QPointer<QWidget> &widget : styled)
        if (widget)
            widget->style()->unpolish(widget);
    QApplication::setPalette(palette);
    for (const QPointer<QWidget> &widget : styled)
        if (widget) {
            widget->style()->polish(widget);
            widget->update();
        }
}

} // namespace orvel
