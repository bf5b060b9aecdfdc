#pragma once

#include <QWidget>

namespace orvel {

// The card the dashboard pieces sit on: the surface colour with a 1 px outline and rounded
// corners, drawn beneath its children, no margin around it.
class DashboardCard : public QWidget {
public:
    explicit DashboardCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvel
