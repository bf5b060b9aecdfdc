/*
 * Puts a modal overlay over the workspace for as long as the coordinator's phase is not idle. The
 * barrier listens to the coordinator, and each notification runs _follow(), which disables the
 * workspace, holds the window's open dialogs and lets the overlay redraw its card from the current
 * phase. The phase is read afresh each time, so a repeated notification does no harm. In the
 * recovery phase the card swaps its progress bar for a retry button that calls back into the
 * coordinator, and a decorator, if given, may wrap the card's content.
 */
#include "ui/transition/editor_transition_barrier.h"

#include "services/editor_transition/editor_transition_coordinator.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Phase = EditorTransitionPhase;

QString phaseText(Phase phase)
{
    switch (phase) {
    case Phase::idle:
        return {};
    case Phase::freezing:
        return u"Düzenleyiciler duraklatılıyor…"_s;
    case Phase::checkpointing:
        return u"Taslaklar güvenle saklanıyor…"_s;
    case Phase::committing:
        return u"İşlem tamamlanıyor…"_s;
    case Phase::rebinding:
        return u"Çalışma alanı yeniden hazırlanıyor…"_s;
    case Phase::recoveryRequired:
        return u"İşlem sonucu doğrulanamadı. Düzenleyiciler güvenlik için kapalı tutuluyor."_s;
    }
    return {};
}

// From committing on, the documents under the overlay may belong to a binding that is going.
bool hidesOldDocuments(Phase phase)
{
    return phase == Phase::committing || phase == Phase::rebinding || phase == Phase::recoveryRequired;
}

// As an alpha this is int(0.54 * 255) = 137.
constexpr double kBarrierOpacity = 0.54;
constexpr int kCardMaximumWidth = 440;
constexpr int kProgressWidth = 220;

QLabel *centredLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The modal barrier over the workspace and its card in the middle.
class EditorTransitionOverlay final : public QWidget {
public:
    EditorTransitionOverlay(EditorTransitionCoordinator &coordinator, EditorTransitionRecoveryDecorator decorator,
                            QWidget *parent)
        : QWidget(parent), _coordinator(coordinator), _decorator(std::move(decorator))
    {
        setObjectName(u"editor-transition-overlay"_s);
        // Lets the overlay itself take the keyboard focus, so that keys end in its empty
        // keyPressEvent().
        setFocusPolicy(Qt::StrongFocus);
        // A click the overlay does not handle would otherwise travel on to its parent widgets.
        setAttribute(Qt::WA_NoMousePropagation);

        _card = new QWidget(this);
        _card->setObjectName(u"editor-transition-card"_s);
        _card->setMaximumWidth(kCardMaximumWidth);
        _cardLayout = new QVBoxLayout(_card);
        _cardLayout->setContentsMargins(28, 24, 28, 24);

        // The content sits in a widget of its own so that _decorate() can hand it over whole and
        // take it back.
        _column = new QWidget(_card);
        _column->setObjectName(u"editor-transition-column"_s);
        auto *column = new QVBoxLayout(_column);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        _icon = new OrvelIconLabel(OrvelIcon::shield, ThemeInk::error, 40, _column);
        _icon->setObjectName(u"editor-transition-icon"_s);
        _icon->setAlignment(Qt::AlignCenter);
        _text = centredLabel(u"editor-transition-phase-text"_s, _column);
        _detail = centredLabel(u"editor-transition-recovery-detail"_s, _column);
        _detail->setText(u"İşlem yeniden gönderilmez. Sonuç denetlenir; gerekirse doğrulanmış güvenlik yedeğinden "
                         "önceki çalışma kurtarılır."_s);
        _progress = new QProgressBar(_column);
        _progress->setObjectName(u"editor-transition-progress"_s);
        // An empty range makes the bar a busy indicator: the phases report no measure of progress.
        _progress->setRange(0, 0);
        _progress->setTextVisible(false);
        _progress->setFixedWidth(kProgressWidth);
        _progress->setAccessibleName(u"Geçiş sürüyor"_s);
        _retry = new QPushButton(u"Güvenli kurtarmayı dene"_s, _column);
        _retry->setObjectName(u"editor-transition-retry"_s);
        connect(_retry, &QPushButton::clicked, this, [this] { _coordinator.retryRecovery(); });
        column->addWidget(_icon);
        column->addWidget(_text);
        column->addWidget(_detail);
        column->addWidget(_progress, 0, Qt::AlignHCenter);
        column->addWidget(_retry, 0, Qt::AlignHCenter);
        _cardLayout->addWidget(_column);
        // The card is placed by hand: a content that grows or shrinks (a decorator's panel
        // showing another step) asks for a new place.
        _card->installEventFilter(this);
    }

    // Called for every notification, also when only isRetrying() has changed. Texts, visibility
    // and decoration come first and _place() after them, because the card's height depends on
    // them.
    void follow()
    {
        const Phase phase = _coordinator.phase();
        const bool recovery = phase == Phase::recoveryRequired;
        const OrvelTheme &theme = OrvelTheme::of(palette());
        _icon->setVisible(recovery);
        // Compared first so that a repeated notification in the same phase is not announced again.
        if (_text->text() != phaseText(phase)) {
            _text->setText(phaseText(phase));
            _text->setAccessibleName(_text->text());
            // Announced like a live region: whoever cannot see the card hears the phase.
            QAccessibleEvent announcement(_text, QAccessible::Alert);
            QAccessible::updateAccessibility(&announcement);
        }
        _detail->setVisible(recovery);
        _progress->setVisible(!recovery);
        _retry->setVisible(recovery);
        _retry->setEnabled(!_coordinator.isRetrying());
        _retry->setIcon(orvelIcon(OrvelIcon::restart, palette().color(QPalette::ButtonText)));
        _hidesChild = hidesOldDocuments(phase);
        _decorate(recovery);
        // A plain QWidget paints no background of its own. The rule names the card's object name,
        // so the widgets inside it are left alone.
        _card->setStyleSheet(u"QWidget#editor-transition-card { background: %1; border-radius: 12px; }"_s.arg(
            theme.colors().surface.name()));
        _place();
        update();
    }

    void _place()
    {
        // Leaves 24 px on either side until the card reaches its maximum: an overlay 400 px wide
        // gives a card of 352 at x = 24, one of 1000 gives 440 at x = 280. The wrapped labels make
        // the height depend on that width.
        const int width = std::min(kCardMaximumWidth, std::max(0, this->width() - 48));
        const int cardHeight = _card->hasHeightForWidth() ? _card->heightForWidth(width) : _card->sizeHint().height();
        _card->setGeometry((this->width() - width) / 2, (height() - cardHeight) / 2, width, cardHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor black(0, 0, 0);
        // Opaque, so nothing of the workspace shows through, yet in the tone of a dimmed empty
        // page: (113, 113, 114) on the light theme. In the earlier phases a translucent black
        // leaves the workspace visible.
        if (_hidesChild)
            painter.fillRect(rect(), mixColors(OrvelTheme::of(palette()).colors().background, black, kBarrierOpacity));
        else
            painter.fillRect(rect(), QColor(0, 0, 0, int(kBarrierOpacity * 255)));
    }
    void resizeEvent(QResizeEvent *) override { _place(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _card && event->type() == QEvent::LayoutRequest)
            _place();
        // The event is only watched; the card still has to handle it for its own layout.
        return QWidget::eventFilter(watched, event);
    }
    // Nothing below the barrier takes a key, and it cannot be dismissed.
    void keyPressEvent(QKeyEvent *) override {}

private:
    // Wraps the column when recovery begins and unwraps it when recovery ends; calls in between
    // change nothing, so whatever state the decorator's widget holds survives a retry.
    void _decorate(bool recovery)
    {
        if (!_decorator)
            return;
        if (recovery && !_decorated) {
            _cardLayout->removeWidget(_column);
            // The decorator is given the column to place inside the widget it returns. That widget
            // belongs to the card from here on and is deleted when recovery ends.
            _decorated = _decorator(_column);
            _cardLayout->addWidget(_decorated);
            _decorated->show();
        } else if (!recovery && _decorated) {
            _cardLayout->removeWidget(_decorated);
            // The column has to leave the wrapper before the wrapper is deleted, or it would be
            // deleted with it, along with the labels and the button the overlay still points to.
            // setParent() also hides it, hence the show() below.
            _column->setParent(_card);
            _cardLayout->addWidget(_column);
            _column->show();
            delete _decorated;
            _decorated = nullptr;
        }
    }

    // Borrowed from the barrier, whose members are destroyed before its child widgets, so the
    // overlay's destruction must not use it.
    EditorTransitionCoordinator &_coordinator;
    EditorTransitionRecoveryDecorator _decorator;
    QWidget *_card;
    QVBoxLayout *_cardLayout;
    QWidget *_column;
    // Set only while a decorated recovery card is up; _decorate() takes it as the sign that the
    // column is wrapped.
    QWidget *_decorated = nullptr;
    OrvelIconLabel *_icon;
    QLabel *_text;
    QLabel *_detail;
    QProgressBar *_progress;
    QPushButton *_retry;
    bool _hidesChild = false;
};

EditorTransitionBarrier::EditorTransitionBarrier(std::shared_ptr<EditorTransitionCoordinator> coordinator,
                                                 QWidget *child, EditorTransitionRecoveryDecorator decorator,
                                                 QWidget *parent)
    : QWidget(parent), _coordinator(std::move(coordinator))
{
    setObjectName(u"editor-transition-barrier"_s);
    _retained = new QWidget(this);
    _retained->setObjectName(u"editor-transition-retained-content"_s);
    auto *layout = new QVBoxLayout(_retained);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child ? child : new QWidget(_retained));
    // Created after the retained content, which places it above that in the stacking order.
    _overlay = new EditorTransitionOverlay(*_coordinator, std::move(decorator), this);
    _overlay->hide();
    _listener = _coordinator->addListener([this] { _follow(); });
    // A transition may already be under way when the barrier is built, and no notification would
    // tell of it.
    _follow();
}

// The listener captures this, and the coordinator is shared and may outlive the barrier.
EditorTransitionBarrier::~EditorTransitionBarrier() { _coordinator->removeListener(_listener); }

QSize EditorTransitionBarrier::sizeHint() const { return _retained->sizeHint(); }
QSize EditorTransitionBarrier::minimumSizeHint() const { return _retained->minimumSizeHint(); }

void EditorTransitionBarrier::resizeEvent(QResizeEvent *event)
{
    // The two children overlap, which a layout would not allow, so both are sized by hand.
    _retained->setGeometry(rect());
    _overlay->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void EditorTransitionBarrier::_follow()
{
    const bool active = _coordinator->phase() != EditorTransitionPhase::idle;
    // A disabled workspace holds no focus and takes no input, yet keeps every editor's state.
    _retained->setEnabled(!active);
    // Runs at each notification, so a dialog opened during the transition is held at the next
    // phase change.
    _holdDialogs(active);
    _overlay->follow();
    if (active && !_overlay->isVisible()) {
        _overlay->setGeometry(rect());
        _overlay->show();
        _overlay->raise();
        // Comes after show(), since a hidden widget cannot take the focus.
        _overlay->setFocus(Qt::OtherFocusReason);
    } else if (!active && _overlay->isVisible()) {
        _overlay->hide();
    }
}

void EditorTransitionBarrier::_holdDialogs(bool active)
{
    // The window's dialogs are windows of their own, out of the overlay's reach.
    if (active) {
        for (QDialog *dialog : window()->findChildren<QDialog *>()) {
            // Only dialogs disabled here are remembered: one that was already disabled for its own
            // reasons is not enabled when the transition ends.
            if (dialog->isVisible() && dialog->isEnabled() && !_heldDialogs.contains(dialog)) {
                dialog->setEnabled(false);
                _heldDialogs.append(dialog);
            }
        }
        return;
    }
    // A held dialog may have been destroyed in the meantime; its pointer is then null and is
    // skipped.
    for (const QPointer<QDialog> &dialog : std::as_const(_heldDialogs)) {
        if (dialog)
            dialog->setEnabled(true);
    }
    _heldDialogs.clear();
}

} // namespace orvel
