/*
 * Shows the day's focus task in a card and passes its two buttons on to callbacks. The task and
 * the running task's id arrive through separate setters in either order; both store their value
 * and end in _showTimer, which compares the two. The card changes no task itself: a click only
 * calls an action, and the display changes when the owner calls a setter again.
 */
#include "features/today/today_focus_card.h"

#include "features/shared/document/text_styles.h"
#include "features/today/today_clamped_label.h"
#include "features/today/today_rows.h"
#include "features/today/today_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTodayFocusBadge = 44;

// The focus icon on a round tint of the accent.
class TodayFocusBadge : public QWidget {
public:
    TodayFocusBadge()
    {
        setObjectName(u"today-focus-badge"_s);
        setFixedSize(kTodayFocusBadge, kTodayFocusBadge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = todayToneColor(palette(), TodayTone::accent);
        // Only the disc is translucent; the icon on top is drawn in the full accent colour.
        tint.setAlphaF(0.18f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        // The icon takes half the badge: 44 gives a side of 22, set in by 11 on each side.
        const int side = width() / 2;
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                           orvelIconPixmap(OrvelIcon::centreFocus, todayToneColor(palette(), TodayTone::accent), side));
    }
};

} // namespace

TodayFocusCard::TodayFocusCard(Actions actions, QWidget *parent) : DashboardCard(parent), _actions(std::move(actions))
{
    setObjectName(u"today-focus-section"_s);
    _loading = new QProgressBar;
    _loading->setObjectName(u"today-focus-loading"_s);
    // A range of 0 to 0 makes the progress bar a busy indicator without a value.
    _loading->setRange(0, 0);
    _loading->setTextVisible(false);
    _loading->setFixedHeight(4);

    auto *label = new QLabel(u"Bugünün odağı"_s);
    label->setObjectName(u"today-focus-label"_s);
    label->setFont(smallBodyFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    // Starts empty; setContent fills it at the end of the constructor.
    _title = new TodayClampedLabel(QString(), 2);
    _title->setObjectName(u"today-focus-title"_s);
    _title->setFont(smallTitleFont(_title->font()));
    _estimate = new QLabel;
    _estimate->setObjectName(u"today-focus-estimate"_s);
    _estimate->setFont(smallBodyFont(_estimate->font()));
    _estimate->setForegroundRole(QPalette::PlaceholderText);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(label);
    texts->addWidget(_title);
    texts->addWidget(_estimate);

    _choose = new TodayActionButton(OrvelIcon::add, u"Odak seç"_s, TodayActionButton::Look::plain);
    _choose->setObjectName(u"today-focus-choose"_s);
    // An empty std::function throws when called, so the owner has to supply both actions.
    connect(_choose, &QAbstractButton::clicked, this, [this] { _actions.choose(); });
    _timer = new TodayTimerButton(false, TodayActionButton::Look::tonal);
    _timer->setObjectName(u"today-focus-timer"_s);
    // Reads _focus at the time of the click, so the action gets the task last set, not the one
    // from when the button was made.
    connect(_timer, &QAbstractButton::clicked, this, [this] {
        if (_focus)
            _actions.toggleTimer(*_focus);
    });

    // Everything but the loading bar sits in this one widget, so loading can hide it with a single
    // call.
    _content = new QWidget;
    auto *line = new QHBoxLayout(_content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new TodayFocusBadge, 0, Qt::AlignVCenter);
    line->addLayout(texts, 1);
    line->addWidget(_choose, 0, Qt::AlignVCenter);
    line->addWidget(_timer, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(_loading);
    column->addWidget(_content);
    // The card starts as loading. This comes last because setContent touches the widgets created
    // above.
    setContent(std::nullopt, false, true);
}

void TodayFocusCard::setContent(std::optional<Task> focusTask, bool hasOpenTasks, bool loading)
{
    // Stored before the rest, since the texts below and _showTimer read _focus.
    _focus = std::move(focusTask);
    _loading->setVisible(loading);
    _content->setVisible(!loading);
    _title->setText(_focus ? _focus->title() : u"Bugün için odak seçilmedi"_s);
    // Empty without a focus task or when the task has no estimate text; the label is then hidden,
    // so it leaves no gap under the title.
    const std::optional<QString> estimate = _focus ? todayEstimateText(*_focus) : std::nullopt;
    _estimate->setText(estimate.value_or(QString()));
    _estimate->setVisible(estimate.has_value());
    _choose->setAction(_focus ? OrvelIcon::swapPanes : OrvelIcon::add, _focus ? u"Odağı değiştir"_s : u"Odak seç"_s);
    _choose->setEnabled(hasOpenTasks);
    // The new title may need another number of lines, so the layout has to ask for the height
    // again.
    _title->updateGeometry();
    _showTimer();
}

void TodayFocusCard::setRunningTaskId(std::optional<qint64> taskId)
{
    _running = taskId;
    _showTimer();
}

void TodayFocusCard::_showTimer()
{
    _timer->setVisible(_focus.has_value());
    // Both optionals are checked first, because two empty ones compare equal: a focus task without
    // an id would otherwise count as running while no timer runs.
    _timer->setRunning(_focus && _running && _focus->id() == _running);
}

} // namespace orvel
