/*
 * Shows short messages one after another in a bar laid over a window. showMessage queues at the
 * back and replaceMessage at the front; _showNext takes the front message, puts it on screen and
 * starts its delay, and _expire moves on to the next until the queue is empty and the bar hides.
 * The overlay is a child of its window and filters the window's events to follow its size.
 */
#include "ui/widgets/snack_bar_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kOverlayName = u"orvel-snack-bar"_s;
constexpr int kSnackBarMargin = 16;
constexpr int kSnackBarMaxWidth = 560;

// Looks for the overlay by type among the window's direct children, which is what keeps it to one
// per window. The class has no Q_OBJECT, so this takes dynamic_cast rather than qobject_cast.
SnackBarOverlay *existingOverlay(QWidget *window)
{
    for (QObject *child : window->children()) {
        if (auto *overlay = dynamic_cast<SnackBarOverlay *>(child))
            return overlay;
    }
    return nullptr;
}

} // namespace

SnackBarOverlay &SnackBarOverlay::of(QWidget *widget)
{
    QWidget *window = widget->window();
    if (auto *overlay = existingOverlay(window))
        return *overlay;
    return *new SnackBarOverlay(window, eventLoopDelay);
}

SnackBarOverlay &SnackBarOverlay::install(QWidget *widget, UiDelay delay)
{
    QWidget *window = widget->window();
    if (auto *overlay = existingOverlay(window)) {
        // Holds from the next message on; a delay already started runs out as it was.
        overlay->_delay = std::move(delay);
        return *overlay;
    }
    return *new SnackBarOverlay(window, std::move(delay));
}

SnackBarOverlay::SnackBarOverlay(QWidget *window, UiDelay delay)
    : QWidget(window), _delay(std::move(delay)), _label(new QLabel(this))
{
    setObjectName(kOverlayName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_StyledBackground);
    // The inverse of the window's colours, as snack bars are drawn.
    const QPalette colors = window->palette();
    setStyleSheet(u"#orvel-snack-bar { background-color: %1; border-radius: 8px; } QLabel { color: %2; }"_s.arg(
        colors.color(QPalette::WindowText).name(), colors.color(QPalette::Window).name()));
    _label->setObjectName(u"snack-bar-message"_s);
    _label->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(_label);
    hide();
    window->installEventFilter(this);
}

void SnackBarOverlay::showMessage(const QString &message, std::chrono::milliseconds duration)
{
    _waiting.push_back({message, duration});
    if (!_showing)
        _showNext();
}

void SnackBarOverlay::replaceMessage(const QString &message, std::chrono::milliseconds duration)
{
    // Goes ahead of the waiting messages and is shown without regard to _showing; the delay of the
    // message it displaces still runs, and _expire ignores it.
    _waiting.push_front({message, duration});
    _showNext();
}

QString SnackBarOverlay::currentMessage() const
{
    return _showing ? _label->text() : QString();
}

bool SnackBarOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && _showing)
        _place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarOverlay::_showNext()
{
    if (_waiting.empty()) {
        _showing = false;
        hide();
        return;
    }
    const Message message = _waiting.front();
    _waiting.pop_front();
    _showing = true;
    // Ties the delay to this message. If message 1 is replaced, _shown becomes 2, and the later
    // _expire(1) does nothing, so message 2 keeps its full time.
    const int shown = ++_shown;
    // The text has to be set before _place, which takes the bar's height from it.
    _label->setText(message.text);
    _place();
    show();
    raise();
    // The overlay may be gone with its window when the delay ends; the QPointer is null then.
    _delay(message.duration, [self = QPointer<SnackBarOverlay>(this), shown] {
        if (self)
            self->_expire(shown);
    });
}

void SnackBarOverlay::_expire(int shown)
{
    if (shown == _shown)
        _showNext();
}

void SnackBarOverlay::_place()
{
    const QWidget *window = parentWidget();
    // A window 1000 wide gets a bar of 560 starting at 220; one 400 wide gets 400 - 32 = 368
    // starting at 16.
    const int width = std::min(kSnackBarMaxWidth, window->width() - 2 * kSnackBarMargin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kSnackBarMargin, width, height);
}

} // namespace orvel
