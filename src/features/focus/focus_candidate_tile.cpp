/*
 * Builds one candidate row from an icon, a click area holding the texts and a timer button, and
 * paints the tint, score bar, chip and grid lines by hand. The constructor makes the widgets and
 * layouts once; _applyCompact then gives them their margins, gaps and sizes, so a change of
 * density needs no rebuilding. The timer subscription keeps _running and the button in step with
 * the provider. The candidate and its score share stay as they were at construction.
 */
#include "features/focus/focus_candidate_tile.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/kind_icons.h"
#include "ui/widgets/orvel_icons.h"
#include "features/focus/focus_page_colors.h"
#include "features/shared/document/text_styles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kFocusTileAreaRadius = 7;
constexpr int kFocusTileBarRadius = 3;
constexpr double kFocusTileBarGroundOpacity = 0.2;
constexpr double kFocusTileChipTintOpacity = 0.14;
// The hover and press tints are taken from the text colour, so they darken a light ground and
// lighten a dark one.
constexpr double kFocusTileHoverOpacity = 0.06;
constexpr double kFocusTilePressedOpacity = 0.1;
constexpr int kFocusChipInsetX = 7;
constexpr int kFocusChipInsetY = 3;
constexpr int kFocusChipRadius = 5;

} // namespace

namespace detail {

// The candidate's texts as one button: a click, Enter or Space opens the candidate; the labels
// inside take no pointer events, so a press anywhere on them reaches the area.
class FocusCandidateOpenArea : public QAbstractButton {
public:
    explicit FocusCandidateOpenArea(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setObjectName(u"focus-candidate-open"_s);
        // Makes Qt repaint the area when the pointer enters or leaves, which the tint in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        // Focus comes by keyboard only. A click that took focus would leave the tint on after the
        // pointer had gone, since paintEvent tints a focused area like a hovered one.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // The area has no text or icon of its own, so its size is that of the layout with the labels.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A press wins over hover and focus. At rest nothing is painted and the ground behind the
        // tile shows through.
        const double opacity = isDown() ? kFocusTilePressedOpacity
                               : underMouse() || hasFocus() ? kFocusTileHoverOpacity
                                                            : 0.0;
        if (opacity <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = palette().color(QPalette::WindowText);
        tint.setAlphaF(float(opacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), kFocusTileAreaRadius, kFocusTileAreaRadius);
    }
};

// The score against the panel's best, on a faint ground of the outline colour.
class FocusScoreBar : public QWidget {
public:
    // Clamped so that a score above the given best fills the bar without running past it, and a
    // negative one leaves it empty.
    explicit FocusScoreBar(double share, QWidget *parent = nullptr) : QWidget(parent), _share(std::clamp(share, 0.0, 1.0))
    {
        setObjectName(u"focus-candidate-score-bar"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    double share() const { return _share; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor ground = OrvelTheme::of(palette()).colors().outline;
        ground.setAlphaF(float(kFocusTileBarGroundOpacity));
        painter.setBrush(ground);
        const QRectF whole(rect());
        painter.drawRoundedRect(whole, kFocusTileBarRadius, kFocusTileBarRadius);
        // With a share of 0 only the ground is drawn.
        if (_share <= 0)
            return;
        painter.setBrush(OrvelTheme::primary());
        // The fill starts at the left and takes its share of the width: 0.75 of a 200 px bar is
        // 150 px.
        painter.drawRoundedRect(QRectF(whole.left(), whole.top(), whole.width() * _share, whole.height()),
                                kFocusTileBarRadius, kFocusTileBarRadius);
    }

private:
    double _share;
};

// The score in a small rounded box: tinted with the accent for a candidate of priority 4 or 5,
// on the raised surface otherwise. Painted rather than styled, since a style sheet per row
// would make every row slow to build.
class FocusScoreChip : public QWidget {
public:
    FocusScoreChip(qint64 score, bool tinted, QWidget *parent = nullptr)
        : QWidget(parent), _text(QString::number(score)), _tinted(tinted)
    {
        setObjectName(u"focus-candidate-score"_s);
        // Set before any layout asks for a size, since sizeHint measures the text in this font.
        setFont(smallLabelFont(font()));
        // With both directions fixed the chip is exactly as large as sizeHint says, and the title
        // beside it takes up any change of width.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString text() const { return _text; }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The insets count on both sides: a text 30 px wide in a font 14 px high gives a chip of
        // 44 by 20.
        return {metrics.horizontalAdvance(_text) + 2 * kFocusChipInsetX, metrics.height() + 2 * kFocusChipInsetY};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = focusRaisedSurface(palette());
        if (_tinted) {
            ground = OrvelTheme::primary();
            ground.setAlphaF(float(kFocusTileChipTintOpacity));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), kFocusChipRadius, kFocusChipRadius);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    bool _tinted;
};

} // namespace detail

// The candidate is moved into _candidate before the body runs, so everything below reads the
// member; the parameter no longer holds it. Both callbacks are called without a check and must
// hold something callable.
FocusCandidateTile::FocusCandidateTile(const ProviderContainer &container, FocusCandidate candidate,
                                       qint64 highestScore, bool compact, std::function<void()> start,
                                       std::function<void()> open, QWidget *parent)
    : QWidget(parent), _candidate(std::move(candidate)), _compact(compact)
{
    setObjectName(u"focus-candidate-"_s + toCode(_candidate.kind()) + u'-' + QString::number(_candidate.id()));

    _kindIcon = new QLabel;
    _kindIcon->setObjectName(u"focus-candidate-kind"_s);
    _kindIcon->setAlignment(Qt::AlignCenter);

    _title = new ElidedLabel(_candidate.title());
    _title->setObjectName(u"focus-candidate-title"_s);
    // Titles are shown as typed; with automatic detection one that contains tags would be drawn as
    // rich text.
    _title->setTextFormat(Qt::PlainText);
    QFont titleFont = _title->font();
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    _score = new detail::FocusScoreChip(_candidate.score(), _candidate.contextPriority() >= 4);
    _detail = new ElidedLabel(focusCandidateDetail(_candidate));
    _detail->setObjectName(u"focus-candidate-detail"_s);
    _detail->setTextFormat(Qt::PlainText);
    _detail->setFont(smallBodyFont(_detail->font()));
    _detail->setForegroundRole(QPalette::PlaceholderText);
    // The divisor is at least 1, so a panel whose best score is 0 gives an empty bar and not a
    // division by zero. A score of 30 against a best of 40 gives 0.75.
    _bar = new detail::FocusScoreBar(double(_candidate.score()) / double(std::max<qint64>(1, highestScore)));

    _open = new detail::FocusCandidateOpenArea;
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    // The title takes all the width the chip leaves, and is the part that gives way in a narrow
    // tile.
    titleRow->addWidget(_title, 1);
    titleRow->addWidget(_score, 0, Qt::AlignVCenter);
    // The layout belongs to _open, so the labels, chip and bar created without a parent become its
    // children when they are added.
    _texts = new QVBoxLayout(_open);
    _texts->setContentsMargins(0, 2, 0, 2);
    _texts->setSpacing(0);
    _texts->addLayout(titleRow);
    // The gaps start at zero and are kept as members because _applyCompact sizes them; the layout
    // owns them.
    _titleGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _texts->addSpacerItem(_titleGap);
    _texts->addWidget(_detail);
    _barGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _texts->addSpacerItem(_barGap);
    _texts->addWidget(_bar);
    connect(_open, &QAbstractButton::clicked, this, [open = std::move(open)] { open(); });

    _timerButton = new OrvelIconButton(OrvelIcon::play, u"Kronometreyi başlat"_s);
    _timerButton->setObjectName(u"focus-candidate-timer"_s);
    // The press goes to the page, which toggles the timer; the button turns when the timer does.
    connect(_timerButton, &QAbstractButton::clicked, this, [start = std::move(start)] { start(); });

    _row = new QHBoxLayout(this);
    _row->setSpacing(0);
    _row->addWidget(_kindIcon, 0, Qt::AlignVCenter);
    _iconGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    _row->addSpacerItem(_iconGap);
    _row->addWidget(_open, 1);
    _row->addSpacing(6);
    _row->addWidget(_timerButton, 0, Qt::AlignVCenter);

    // Has to come after the layouts are filled: it touches the row, the three gaps, the bar, the
    // button and the icon.
    _applyCompact();

    // The state is read and shown before listening, as the listener below redraws only when it
    // differs from _running.
    _running = isFocusCandidateRunning(container.read(focusTimerProvider), _candidate);
    _showRunning();
    _timer = container.listen(focusTimerProvider, [this](const FocusTimerState &state) {
        const bool running = isFocusCandidateRunning(state, _candidate);
        // Ticks and changes on other candidates end here without touching the button.
        if (running == _running)
            return;
        _running = running;
        _showRunning();
    });
}

FocusCandidateTile::~FocusCandidateTile() = default;

void FocusCandidateTile::setCompact(bool compact)
{
    // Applying the same density again would redraw the icon and lay the tile out for nothing.
    if (compact == _compact)
        return;
    _compact = compact;
    _applyCompact();
}

void FocusCandidateTile::setLines(FocusGridCellLines lines)
{
    if (lines == _lines)
        return;
    _lines = lines;
    // The lines are painted over the tile's edge and take no room in the layout, so a repaint is
    // enough.
    update();
}

double FocusCandidateTile::scoreShare() const { return _bar->share(); }

void FocusCandidateTile::paintEvent(QPaintEvent *)
{
    if (!_lines.right && !_lines.bottom)
        return;
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Mid);
    // The lines lie on the last pixel column and row inside the tile, so neighbouring cells need
    // no spacing for them.
    if (_lines.right)
        painter.fillRect(width() - 1, 0, 1, height(), line);
    if (_lines.bottom)
        painter.fillRect(0, height() - 1, width(), 1, line);
}

// Sets every measure that differs between the two densities, in the constructor and on each
// change. The candidate's texts and fonts are the same in both.
void FocusCandidateTile::_applyCompact()
{
    if (_compact)
        _row->setContentsMargins(10, 8, 8, 8);
    else
        _row->setContentsMargins(14, 12, 10, 12);
    _iconGap->changeSize(_compact ? 7 : 10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    _titleGap->changeSize(0, _compact ? 2 : 3, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _barGap->changeSize(0, _compact ? 4 : 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _bar->setFixedHeight(_compact ? 4 : 5);
    // The icon is centred with room around it: 5 px on each side for 18 in 28, and 7 px for 20 in
    // 34.
    const int button = _compact ? 28 : 34;
    _timerButton->setFixedSize(button, button);
    _timerButton->setIconSize(QSize(_compact ? 18 : 20, _compact ? 18 : 20));
    _paintKindIcon();
    // Changing a spacer's size does not tell its layout, so both layouts are made to measure
    // again; without this the old gaps could stay.
    _row->invalidate();
    _texts->invalidate();
}

// Shows _running on the button. It has only an icon, so the tooltip text is also its accessible
// name, which a screen reader can speak.
void FocusCandidateTile::_showRunning()
{
    _timerButton->setIconKind(_running ? OrvelIcon::stop : OrvelIcon::play);
    const QString tip = _running ? u"Durdur"_s : u"Kronometreyi başlat"_s;
    _timerButton->setToolTip(tip);
    _timerButton->setAccessibleName(tip);
}

// The pixmap is drawn for one size, so a change of density draws it anew instead of scaling it.
void FocusCandidateTile::_paintKindIcon()
{
    const int size = _compact ? 18 : 20;
    _kindIcon->setFixedSize(size, size);
    _kindIcon->setPixmap(orvelIconPixmap(iconOf(_candidate.kind()), OrvelTheme::primary(), size));
}

} // namespace orvel
