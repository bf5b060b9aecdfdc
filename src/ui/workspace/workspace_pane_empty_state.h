#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace orvel {

// What a pane shows while it has no visible tab: an icon, a line of text, "Yeni bölüm seç"
// (which opens the section picker for the pane) and, in the narrow layout, a hint on how to
// reach the other pane. Centred, at most 320 px wide.
class WorkspacePaneEmptyState : public QWidget {
public:
    WorkspacePaneEmptyState(int pane, std::function<void()> pickSection, QWidget *parent = nullptr);

    void setNarrow(bool narrow);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _paintIcon();

    int _pane;
    QLabel *_icon;
    QLabel *_narrowHint;
};

} // namespace orvel
