#pragma once

#include <QWidget>
#include <optional>
#include <vector>

class QBoxLayout;

namespace orvel {

// Widgets side by side while wide, one above the other (each as wide as the row) otherwise.
// The order and the share of the free width may differ between the two arrangements.
class BreakpointRow : public QWidget {
public:
    struct Part {
        QWidget *widget = nullptr;
        int wideStretch = 0;            // its share of the free width while side by side
        std::optional<int> wideWidth{}; // a fixed width while side by side
        int wideOrder = 0;
        int narrowOrder = 0;
    };

    BreakpointRow(std::vector<Part> parts, int spacing, QWidget *parent = nullptr);

    // Decides by the row's own width from now on: wide from `width` px.
    void followOwnWidth(int width);
    void setWide(bool wide);
    bool isWide() const { return _wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _arrange();

    std::vector<Part> _parts;
    QBoxLayout *_layout;
    std::optional<int> _ownBreakpoint;
    bool _wide = true;
};

} // namespace orvel
