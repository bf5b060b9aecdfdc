#pragma once

#include <QLabel>

namespace orvel {

// Wrapped text of at most `maxLines` lines; what does not fit ends the last line with an
// ellipsis. `text()` stays the whole text.
class TodayClampedLabel : public QLabel {
public:
    explicit TodayClampedLabel(const QString &text, int maxLines, QWidget *parent = nullptr);

    // The lines drawn at `width`.
    QStringList displayedLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int _maxLines;
    // Layouts ask for the height at a width many times over: the last lines are kept.
    mutable int _cachedWidth = -1;
    mutable QString _cachedText;
    mutable QStringList _cachedLines;
};

} // namespace orvel
