#pragma once

#include "domain/models/routine.h"

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvel {

class OrvelIconButton;
class OrvelIconLabel;

// The reminder card above the routines: "Bugün yapılması gerekiyor" with the number of routines
// due and not yet complete; its header opens and closes the list of them, and a row reports its
// routine. With no routines it takes no space and keeps whether it was open for later.
class RoutineDueTodayPanel : public QWidget {
public:
    RoutineDueTodayPanel(std::function<void(const Routine &)> onOpen, QWidget *parent = nullptr);

    void setRoutines(std::vector<Routine> routines);
    bool isExpanded() const { return _expanded; }
    void toggle();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _fillRows();
    QPushButton *_newRow(qint64 id, const QString &title);
    void _animateTo(bool expanded);

    std::function<void(const Routine &)> _onOpen;
    std::vector<Routine> _routines;
    bool _expanded = false;
    QLabel *_count;
    OrvelIconLabel *_expandIcon;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    std::map<qint64, QPushButton *> _rowById;
    bool _rowsShowList = false; // whether the rows are those of `_routines`
    QVariantAnimation _height;
};

} // namespace orvel
