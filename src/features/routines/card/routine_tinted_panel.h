#pragma once

#include <QColor>
#include <QFrame>
#include <QPalette>
#include <QPixmap>
#include <optional>

namespace orvel {

// How a tinted panel is drawn: a fill, an outline of a fixed colour or of a palette role (which
// follows the palette), rounded corners, and a pixmap at its centre.
struct RoutineTintedPanelLook {
    QColor fill = {};                                    // none when invalid
    QColor outline = {};                                 // none when invalid and no role is given
    std::optional<QPalette::ColorRole> outlineRole = {}; // drawn in place of `outline`
    double radius = 0;
    QPixmap centre = {};
};

// A box of a routine card painted as one rounded shape beneath its children. A card holds several
// of these (its tile, chips, figures and day box); a style sheet each made every card restyle and
// repolish its children, which cost more than all the rest of building a card. A 1 px outline
// takes a pixel from each side of the contents, as a style sheet's border does.
class RoutineTintedPanel : public QFrame {
public:
    explicit RoutineTintedPanel(RoutineTintedPanelLook look, QWidget *parent = nullptr);

    const RoutineTintedPanelLook &look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _outline() const;

    RoutineTintedPanelLook _look;
};

} // namespace orvel
