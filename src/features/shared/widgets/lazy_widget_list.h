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
    // Builds the entries up to `index` at once, for the keyboard going to one not yet
    // scrolled toward.
    void buildThrough(int index);
    // Told the index of every entry placed in the list from now on.
    void setOnBuilt(std::function<void(int index)> onBuilt) { _onBuilt = std::move(onBuilt); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _fill();
    void _buildNext();

    int _count;
    int _built = 0;
    Factory _factory;
    std::function<void(int index)> _onBuilt;
    QVBoxLayout *_column;
};

} // namespace orvel
