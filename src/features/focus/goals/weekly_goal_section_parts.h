#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QProgressBar;

namespace orvel {

class OrvelTheme;

// The small parts the weekly goal cards are made of.

// The text colour of `widget` (window and view text alike).
void setWeeklyGoalTextColor(QWidget &widget, const QColor &color);
// The theme's secondary tone: the limit's bar while the week stays under its limit.
QColor weeklyGoalSecondaryColor(const OrvelTheme &theme);

// A thin bar; `setWeeklyGoalBar` fills it to `ratio` (0..1) in `color`.
QProgressBar *weeklyGoalBar(const QString &key);
void setWeeklyGoalBar(QProgressBar &bar, double ratio, const QColor &color);

// A notice about a weekly debt: a full-width box tinted and bordered in the error colour with its
// text in bold error colour; given a clear action, a restart button named `clearKey` at its end.
class WeeklyGoalDebtNotice : public QFrame {
public:
    WeeklyGoalDebtNotice(const QString &key, const QString &clearKey = {}, std::function<void()> clear = {},
                         QWidget *parent = nullptr);

    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _paintColours();

    QLabel *_text;
    QAbstractButton *_clear = nullptr;
};

// `text` in at most two lines of `width` in `font`, the second cut with an
// ellipsis when more would be needed.
QStringList weeklyGoalTwoLines(const QString &text, const QFont &font, int width);

// A muted text in at most two lines (weeklyGoalTwoLines at the widget's width).
class WeeklyGoalTwoLineLabel : public QWidget {
public:
    explicit WeeklyGoalTwoLineLabel(const QString &key, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return _text; }
    // The lines as drawn at the current width.
    QStringList displayedLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
};

} // namespace orvel
