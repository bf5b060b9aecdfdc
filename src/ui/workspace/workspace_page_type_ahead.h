#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace orvel {

// Keeps what is typed on a page that holds the keyboard itself while it opens (a note still
// loading, an idea whose document is not there yet) and hands it, in order, to the widget of
// the page that takes the keyboard next, when that widget takes text. The keys are dropped
// when the keyboard goes anywhere else. It lives until the keyboard moves on, or as long as
// `page` does.
class WorkspacePageTypeAhead final : public QObject {
public:
    static void start(QWidget &page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WorkspacePageTypeAhead(QWidget &page);
    void _focusChanged(QWidget *old, QWidget *now);

    QWidget &_page;
    std::vector<std::unique_ptr<QKeyEvent>> _typed;
};

} // namespace orvel
