#pragma once

#include "services/close/ui_delay.h"

#include <QString>
#include <QWidget>
#include <chrono>
#include <deque>

class QLabel;

namespace orvel {

// The snack bar of one window: a short message at the bottom centre of the window, shown for
// its duration; messages that arrive meanwhile wait their turn. Takes no pointer events.
class SnackBarOverlay : public QWidget {
public:
    // The overlay of the window `widget` lies in, made on first use.
    static SnackBarOverlay &of(QWidget *widget);
    // Makes the overlay of that window count its durations with `delay` (tests move time by hand).
    static SnackBarOverlay &install(QWidget *widget, UiDelay delay);

    void showMessage(const QString &message, std::chrono::milliseconds duration);
    // Takes the message on screen away and shows `message` at once; the waiting ones follow it.
    void replaceMessage(const QString &message, std::chrono::milliseconds duration);
    // The message on screen, empty while none is.
    QString currentMessage() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Message {
        QString text;
        std::chrono::milliseconds duration;
    };
    SnackBarOverlay(QWidget *window, UiDelay delay);
    void _showNext();
    void _expire(int shown);
    void _place();

    UiDelay _delay;
    QLabel *_label;
    std::deque<Message> _waiting;
    int _shown = 0; // counts the messages shown, so a late expiry of an earlier one does nothing
    bool _showing = false;
};

} // namespace orvel
