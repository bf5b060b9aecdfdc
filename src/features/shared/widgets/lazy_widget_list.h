#pragma once

#include <QScrollArea>
#include <functional>

class QVBoxLayout;

namespace orvel {

// A vertical scrolling list that creates its entries' widgets only as they are scrolled
// toward: a batch at first, another whenever the view nears the end of what exists, so a
// list of thousands of entries costs only what the user looks at.
class LazyWidgetList : public QScrollArea {
public:
    using Factory = std::function<QWidget *(int index)>;

    LazyWidgetList(int count, Factory factory, QWidget *parent = nullptr);

    int count() const { return _count; }
    // How many entries have widgets so far.
    int builtCount() const { return _built; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _fill();

    int _count;
    int _built = 0;
    Factory _factory;
    QVBoxLayout *_column;
};

} // namespace orvel
