#pragma once

#include <QLayout>
#include <vector>

namespace orvel {

// Lays its items out left to right at their preferred sizes, starting a new line where the
// next one would not fit: rows of chips.
class ChipFlowLayout : public QLayout {
public:
    explicit ChipFlowLayout(QWidget *parent = nullptr, int spacing = 6, int lineSpacing = 4);
    ~ChipFlowLayout() override;

    void addItem(QLayoutItem *item) override { _items.push_back(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    // One line when there is room for it.
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int _arrange(const QRect &rect, bool apply) const;

    int _spacing;
    int _lineSpacing;
    std::vector<QLayoutItem *> _items;
};

} // namespace orvel
