#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;

namespace orvel {

// The planned day of the next quick-added task, 224 × 46 ("task-due-date"): an event icon and
// "Planlanan tarih" or the day («14.03.2026»), then an expand arrow, or with a day the clear
// button "Planlanan tarihi kaldır". A press asks the owner to pick a day; the owner keeps the
// day and hands it back.
class TaskNewDateField : public QWidget {
public:
    TaskNewDateField(std::function<void()> onPick, std::function<void()> onClear, QWidget *parent = nullptr);

    void setDate(std::optional<QDate> day);
    std::optional<QDate> date() const { return _day; }
    // While a task is being added neither the press nor the clear button does anything.
    void setBusy(bool busy);
    // What the field reads: "Planlanan tarih" or the day.
    QString shownText() const;

    QSize sizeHint() const override { return {224, 46}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void _pick();
    void _refresh();

    std::function<void()> _onPick;
    std::function<void()> _onClear;
    std::optional<QDate> _day;
    bool _busy = false;
    QToolButton *_clear;
};

} // namespace orvel
