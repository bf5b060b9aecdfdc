/*
 * Keeps a widget's text in a given colour, adapted to the theme, by means of a small helper object
 * that is a child of the widget and filters its events. The first setMeaningTextColor call creates
 * the helper, later calls find it by name and hand it the new colour, and each palette change
 * makes it work the colour out again.
 */
#include "ui/widgets/meaning_text_color.h"

#include "ui/theme/orvel_theme.h"

#include <QEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kMeaningTextColorName = u"orvel-meaning-text-color"_s;

// Sets the text colour of its widget from the meaning colour, at once and whenever the theme
// under the widget changes.
class MeaningTextColor : public QObject {
public:
    MeaningTextColor(QWidget &widget, const QColor &color) : QObject(&widget), _widget(widget), _color(color)
    {
        setObjectName(kMeaningTextColorName);
        widget.installEventFilter(this);
    }
    void show(const QColor &color)
    {
        _color = color;
        _apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            _apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void _apply()
    {
        const QColor text = OrvelTheme::of(_widget.palette()).asText(_color.in(_widget.palette()));
        QPalette palette = _widget.palette();
        // setPalette brings another PaletteChange back through the event filter; stopping when
        // both roles already match ends that loop.
        if (palette.color(QPalette::WindowText) == text && palette.color(QPalette::Text) == text)
            return;
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        _widget.setPalette(palette);
    }

    QWidget &_widget;
    ThemedColor _color;
};

} // namespace

void setMeaningTextColor(QWidget &widget, const QColor &color)
{
    // The static_cast relies on the name, so no other direct child may carry it.
    auto *keeper = static_cast<MeaningTextColor *>(widget.findChild<QObject *>(kMeaningTextColorName, Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new MeaningTextColor(widget, color);
    keeper->show(color);
}

} // namespace orvel
