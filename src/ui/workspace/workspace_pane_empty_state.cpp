/*
 * Builds the placeholder of an empty pane: a width-limited column inside stretches that keep it in
 * the middle. The pane number picks the text, the icon and the object names, and a click on the
 * button runs the callback handed to the constructor. The icon is a pixmap with its colour already
 * drawn in, so it is made at the end of construction and again whenever the palette changes. The
 * narrow hint is built once and from then on just shown or hidden.
 */
#include "ui/workspace/workspace_pane_empty_state.h"

#include "ui/widgets/orvel_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kEmptyStateMaxWidth = 320;
constexpr int kEmptyStateInset = 24;
constexpr int kEmptyStateIconSize = 36;
constexpr int kEmptyStateHintPixelSize = 12;

} // namespace

// The two labels start without a parent; adding them to the column's layout makes them children of
// the column, which belongs to this widget.
WorkspacePaneEmptyState::WorkspacePaneEmptyState(int pane, std::function<void()> pickSection, QWidget *parent)
    : QWidget(parent), _pane(pane), _icon(new QLabel), _narrowHint(new QLabel)
{
    setObjectName(u"workspace-empty-pane-"_s + QString::number(pane));
    auto *column = new QWidget(this);
    column->setMaximumWidth(kEmptyStateMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);

    _icon->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(pane == 1 ? u"İkinci bölme hazır. Bir bölüm seçerek başlayın."_s
                                      : u"Bu bölmede açık sekme yok."_s);
    text->setObjectName(u"workspace-empty-pane-text"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *pick = new QPushButton(u"Yeni bölüm seç"_s);
    pick->setObjectName(u"workspace-empty-pane-pick-"_s + QString::number(pane));
    connect(pick, &QPushButton::clicked, this, [pickSection = std::move(pickSection)] {
        // Calling an empty std::function throws, so a pane without a callback ignores the click.
        if (pickSection)
            pickSection();
    });
    _narrowHint->setText(u"Dar görünüm iki bölmenin durumunu korur; geçiş için üstteki bölme düğmesini kullanın."_s);
    _narrowHint->setObjectName(u"workspace-empty-pane-narrow-hint"_s);
    _narrowHint->setAlignment(Qt::AlignCenter);
    _narrowHint->setWordWrap(true);
    QFont small = _narrowHint->font();
    small.setPixelSize(kEmptyStateHintPixelSize);
    _narrowHint->setFont(small);
    _narrowHint->setForegroundRole(QPalette::PlaceholderText);
    _narrowHint->hide();

    content->addWidget(_icon);
    content->addWidget(text);
    content->addWidget(pick, 0, Qt::AlignHCenter);
    content->addWidget(_narrowHint);

    // Centred by stretches, not by alignment, so the wrapped lines get the height they need.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The factor 100 against 1 and 1 gives the column nearly the whole row until it reaches its
    // maximum. In a pane 600 wide, the insets leave 552; the column stops at 320 and the stretches
    // share the other 232, 116 on each side.
    row->addWidget(column, 100);
    row->addStretch(1);
    auto *centre = new QVBoxLayout(this);
    centre->setContentsMargins(kEmptyStateInset, kEmptyStateInset, kEmptyStateInset, kEmptyStateInset);
    centre->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    _paintIcon();
}

void WorkspacePaneEmptyState::setNarrow(bool narrow)
{
    _narrowHint->setVisible(narrow);
}

void WorkspacePaneEmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Without this the pixmap would keep the placeholder colour of the previous palette.
    if (event->type() == QEvent::PaletteChange)
        _paintIcon();
}

void WorkspacePaneEmptyState::_paintIcon()
{
    const QIcon icon = orvelIcon(_pane == 1 ? OrvelIcon::splitView : OrvelIcon::tab,
                                 palette().color(QPalette::PlaceholderText));
    _icon->setPixmap(icon.pixmap(kEmptyStateIconSize, kEmptyStateIconSize));
}

} // namespace orvel
