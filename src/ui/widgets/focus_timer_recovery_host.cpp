/*
 * Fills itself with a page and floats a warning card over the lower right corner while the focus
 * timer's state holds a recovery. The constructor shows the present state once, then listens for
 * changes. _show keeps a copy of the recovery and switches the card. _place fits texts and
 * geometry from that copy, so a resize can run it without reading the provider again.
 */
#include "ui/widgets/focus_timer_recovery_host.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 390;

// A card that answers a click anywhere on it.
class ClickableCard final : public QFrame {
public:
    ClickableCard(std::function<void()> onClick, QWidget *parent) : QFrame(parent), _onClick(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that slides off the card before the release does not count as a click, nor does
        // another mouse button. The callback is called unchecked and must not be empty.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

// Pads but does not cut: 5 becomes "05" and 123 stays "123".
QString twoDigits(qint64 value) { return QString::number(value).rightJustified(2, u'0'); }

} // namespace

QString recoveryElapsedText(std::chrono::seconds elapsed)
{
    // A negative span counts as zero. 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds,
    // so "01:02:05". Hours do not wrap at a day.
    const qint64 seconds = std::max<qint64>(elapsed.count(), 0);
    return twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
}

FocusTimerRecoveryHost::FocusTimerRecoveryHost(const ProviderContainer &container, QWidget *page,
                                               std::function<void()> openRecovery, QWidget *parent)
    : QWidget(parent), _page(page), _openRecovery(std::move(openRecovery))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_page);

    // Left out of the layout on purpose: as a plain child it can lie over the page, and _place
    // alone sets its geometry.
    _card = new ClickableCard([this] { _openRecovery(); }, this);
    _card->setObjectName(u"desktop-timer-recovery-surface"_s);
    _card->setCursor(Qt::PointingHandCursor);
    _card->setStyleSheet(u"#desktop-timer-recovery-surface { background: #93000A; border-radius: 12px; }"
                         "#desktop-timer-recovery-surface QLabel { color: #FFDAD6; }"_s);
    auto *row = new QHBoxLayout(_card);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(_card);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(22, 22));
    row->addWidget(icon);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    _title = new QLabel(_card);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _detail = new QLabel(_card);
    lines->addWidget(_title);
    lines->addWidget(_detail);
    row->addLayout(lines, 1);
    _open = new QToolButton(_card);
    _open->setObjectName(u"desktop-timer-recovery-open"_s);
    _open->setToolTip(u"Korunan kronometre kaydını incele"_s);
    _open->setArrowType(Qt::RightArrow);
    _open->setAutoRaise(true);
    connect(_open, &QToolButton::clicked, this, [this] { _openRecovery(); });
    row->addWidget(_open);
    _card->hide();

    _show(container.read(focusTimerProvider).recovery());
    _subscription = container.listen(focusTimerProvider, [this](const FocusTimerState &state) {
        // Other changes of the timer's state leave the card alone, which spares measuring and
        // placing it again.
        if (state.recovery() != _recovery)
            _show(state.recovery());
    });
}

void FocusTimerRecoveryHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _place();
}

void FocusTimerRecoveryHost::_show(const std::optional<FocusTimerRecoveryState> &recovery)
{
    _recovery = recovery;
    _card->setVisible(recovery.has_value());
    if (recovery) {
        // Keeps the card above the page, its sibling.
        _card->raise();
        _place();
    }
}

// Each line is cut with an ellipsis to the width the card has.
void FocusTimerRecoveryHost::_place()
{
    if (!_recovery)
        return;
    // A host 1000 px wide gives the full 390 px with the left edge at 1000 - 16 - 390 = 594. At
    // 300 px the card shrinks to 268, and the outer max stops a very narrow host from giving a
    // negative width.
    const int width = std::min(kMaxWidth, std::max(0, this->width() - 2 * kMargin));
    // Holds back 100 px for what stands beside the text: the side margins (14 + 8), two gaps of
    // 10, the icon and the open button.
    const int textWidth = std::max(0, width - 100);
    // Cut from the stored title each time, not from the label's text, so a wider card regains what
    // a narrow one dropped.
    _title->setText(_title->fontMetrics().elidedText(_recovery->targetTitleSnapshot, Qt::ElideRight, textWidth));
    _detail->setText(_detail->fontMetrics().elidedText(
        u"Kronometre kaydı korunuyor · "_s + recoveryElapsedText(_recovery->elapsed), Qt::ElideRight, textWidth));
    // Read after both texts are set, since the height hint depends on them.
    const int height = _card->sizeHint().height();
    _card->setGeometry(this->width() - kMargin - width, this->height() - kMargin - height, width, height);
}

} // namespace orvel
