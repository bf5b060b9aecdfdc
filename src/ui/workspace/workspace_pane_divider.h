#pragma once

#include <QWidget>
#include <functional>

namespace orvel {

// The 12 px handle between two panes. A double click sets the ratio to 0.5; a drag moves it
// by the pointer's way over the width of the two-pane row, within 0.2..0.8. For assistive
// technology it is the slider "Bölme ayırıcısı", valued in percent, stepping by 0.05.
class WorkspacePaneDivider : public QWidget {
public:
    struct Binding {
        std::function<double()> ratio;
        std::function<void(double ratio)> setRatio; // the controller clamps
        std::function<double()> rowWidth;
    };
    explicit WorkspacePaneDivider(Binding binding, QWidget *parent = nullptr);

    double ratio() const { return _binding.ratio(); }
    void setRatio(double ratio) { _binding.setRatio(ratio); }
    // Tells assistive technology that the value changed.
    void ratioChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Binding _binding;
    double _dragStartX = 0;
    double _dragStartRatio = 0.5;
};

} // namespace orvel
