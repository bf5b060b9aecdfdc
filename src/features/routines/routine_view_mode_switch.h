#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace orvel {

// The two segments "Basit" and "Gelişmiş"; exactly the one of the shown view is selected.
// A choice is reported, and shows only once the owner sets the new view.
class RoutineViewModeSwitch : public QWidget {
public:
    RoutineViewModeSwitch(std::function<void(bool advanced)> onChoose, QWidget *parent = nullptr);

    void setAdvanced(bool advanced);
    // Narrower segments.
    void setCompact(bool compact);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _applyStyle();

    QPushButton *_simple;
    QPushButton *_advanced;
    bool _shownAdvanced = false;
    bool _compact = false;
};

} // namespace orvel
