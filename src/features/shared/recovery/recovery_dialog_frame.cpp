/*
 * Supplies the parts from which recovery dialogs are assembled: sizing, header, notes, state
 * pages, scroll surface, paged list column and closing buttons. The helpers mostly return widgets
 * without a parent, which gain an owner once the caller puts them into a layout, stack or scroll
 * area. Buttons that dismiss a dialog go through its reject, so an override of reject governs them
 * as well. Object names come from the caller's keys or prefixes, so dialogs can share the helpers
 * and still name their widgets apart.
 */
#include "features/shared/recovery/recovery_dialog_frame.h"

#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

QSize recoveryDialogSize(const QSize &window, int maxWidth, int maxHeight)
{
    // A 1000 by 700 window with limits 900 and 640 leaves 960 by 660 after the margins, which is
    // cut to 900 by 640. A 390 by 500 window takes margins of 8 and gives 374 by 484. The lower
    // bound of 160 wins over the margins in a very low window, and std::clamp requires maxHeight
    // to be no less than 160.
    const int side = window.width() >= 400 ? 20 : 8;
    const int vertical = window.height() >= 560 ? 20 : 8;
    return {std::clamp(window.width() - 2 * side, 0, maxWidth), std::clamp(window.height() - 2 * vertical, 160, maxHeight)};
}

// QFontInfo describes the font really in use and gives a pixel size even when the font was set in
// points, where QFont::pixelSize would return -1.
bool recoveryTextIsLarge(const QFont &body) { return QFontInfo(body).pixelSize() > 20; }

QHBoxLayout *recoveryDialogHeader(QDialog *dialog, const QString &title, const QString &closeKey,
                                  QToolButton **closeButton)
{
    dialog->setWindowTitle(title);
    auto *heading = new QLabel(title);
    QFont large = heading->font();
    large.setPixelSize(22);
    heading->setFont(large);
    heading->setWordWrap(true);
    auto *close = new OrvelIconButton(OrvelIcon::close, u"Kapat"_s);
    close->setObjectName(closeKey);
    // reject is virtual, so the click reaches the dialog's own override, and a dialog that refuses
    // to close while busy ignores this button too.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    if (closeButton)
        *closeButton = close;
    auto *row = new QHBoxLayout;
    row->addWidget(heading, 1);
    // Top alignment keeps the button level with the first line when a long title wraps.
    row->addWidget(close, 0, Qt::AlignTop);
    return row;
}

QLabel *recoveryDialogNote(const QString &key, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(key);
    // Without this, QLabel guesses the format, and text that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(smallBodyFont(label->font()));
    return label;
}

QWidget *recoveryDialogState(const QString &key, const QString &text)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *icon = new OrvelIconLabel(OrvelIcon::history, ThemeInk::mutedText, 36);
    icon->setAlignment(Qt::AlignCenter);
    auto *message = new QLabel(text);
    message->setObjectName(key);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(icon);
    column->addWidget(message);
    column->addStretch(1);
    return box;
}

void showAsRecoveryError(QLabel &label)
{
    // Works on a copy of the palette and replaces one colour, so the label's other colours stay.
    // The error colour is read once, at this call.
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText, OrvelTheme::of(label.palette()).error());
    label.setPalette(colours);
}

QScrollArea *recoveryScrollArea(QWidget *content, const QString &key)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(key);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized with the viewport, so wrapped labels reflow to its width and the
    // horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (content)
        scroll->setWidget(content);
    return scroll;
}

void setRecoveryDialogContent(QDialog *dialog, QWidget *content, bool scrolls, const QString &surfaceKey)
{
    // Call this once per dialog: a widget that already has a layout does not accept a second one.
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrolls ? recoveryScrollArea(content, surfaceKey) : content);
}

QWidget *recoveryDialogMessage(const QString &key, const QString &text, QPushButton *retry)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *label = new QLabel(text);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    if (retry)
        column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

QPushButton *recoveryRetryButton(const QString &key, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setIcon(orvelIcon(OrvelIcon::restart, button->palette().color(QPalette::ButtonText)));
    button->setObjectName(key);
    return button;
}

QWidget *recoveryDialogProgress(const QString &key)
{
    auto *page = new QWidget;
    auto *bar = new QProgressBar;
    bar->setObjectName(key);
    // Equal minimum and maximum put the bar into its busy animation, which shows activity without
    // a known amount.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    (new QVBoxLayout(page))->addWidget(bar, 0, Qt::AlignCenter);
    return page;
}

QFrame *recoveryDialogDivider(bool vertical)
{
    auto *line = new QFrame;
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

void placeRecoveryListAndPreview(QHBoxLayout &row, QWidget *list, QWidget *preview, bool narrow, int listWidth)
{
    // Both widgets join the row with equal stretch and no divider, so the dialog has to hide one
    // of them; with both visible they would split the width.
    if (narrow) {
        row.addWidget(list, 1);
    } else {
        list->setFixedWidth(listWidth);
        row.addWidget(list);
        row.addWidget(recoveryDialogDivider(true));
    }
    row.addWidget(preview, 1);
}

QWidget *recoveryPagedListColumn(const QString &prefix, const QString &failure, QPushButton *retry,
                                 const QString &empty, QWidget *list, QWidget *pages, QStackedWidget *&states)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    states = new QStackedWidget;
    // The order fixes the stack's indexes: 0 loading, 1 failure, 2 empty, 3 list. Code that
    // switches states by index depends on it, so a new state belongs at the end. The stack starts
    // on the first page added, which is loading. The failure text gets an empty object name.
    for (QWidget *state : {recoveryDialogProgress(prefix + u"page-loading"_s), recoveryDialogMessage({}, failure, retry),
                           recoveryDialogMessage(prefix + u"empty"_s, empty), list})
        states->addWidget(state);
    layout->addWidget(states, 1);
    layout->addWidget(pages);
    return column;
}

RecoveryPageNavigation::RecoveryPageNavigation(const QString &prefix, std::function<void()> previous,
                                               std::function<void()> next)
    : _previous(new OrvelIconButton(OrvelIcon::back, u"Önceki sayfa"_s)), _number(new QLabel),
      _next(new OrvelIconButton(OrvelIcon::forward, u"Sonraki sayfa"_s))
{
    _previous->setObjectName(prefix + u"previous"_s);
    _number->setObjectName(prefix + u"page-number"_s);
    _number->setAlignment(Qt::AlignCenter);
    _next->setObjectName(prefix + u"next"_s);
    // The row is the context of both connections, so the callbacks stay connected as long as it
    // exists, and whatever they capture must live that long.
    connect(_previous, &QToolButton::clicked, this, std::move(previous));
    connect(_next, &QToolButton::clicked, this, std::move(next));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_previous);
    row->addWidget(_number, 1);
    row->addWidget(_next);
}

void RecoveryPageNavigation::showPage(int pageIndex, bool previousEnabled, bool nextEnabled)
{
    // Page indexes count from zero while the label counts from one, so index 0 reads "Sayfa 1".
    _number->setText(u"Sayfa "_s + QString::number(pageIndex + 1));
    _previous->setEnabled(previousEnabled);
    _next->setEnabled(nextEnabled);
}

// The pair holds cancel first and the action second; callers that unpack it with std::tie rely on
// this order. The action starts without text, so the caller has to set one.
std::pair<QPushButton *, QPushButton *> recoveryDialogActions(QDialog *dialog, const QString &keyPrefix,
                                                              const QString &actionKey, std::function<void()> act)
{
    auto *cancel = new QPushButton(QStringLiteral("Vazgeç"));
    cancel->setObjectName(keyPrefix + QStringLiteral("cancel"));
    styleTextDialogAction(*cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *action = new QPushButton;
    action->setObjectName(actionKey);
    styleFilledDialogAction(*action, false);
    QObject::connect(action, &QPushButton::clicked, dialog, std::move(act));
    return {cancel, action};
}

} // namespace orvel
