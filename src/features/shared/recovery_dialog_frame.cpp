/*
 * Sizes the recovery dialogs and builds their shared parts: the header row, a small note and a
 * centred state message. The builders return their widget or layout without a parent, so the
 * caller has to place it in a layout or delete it.
 */
#include "features/shared/recovery_dialog_frame.h"

#include "features/shared/text_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

// A window of 390 by 150 gives a width of 390 - 16 = 374, if maxWidth allows it, and a height of
// 150 - 16 = 134 raised to 160, so the dialog can be taller than a very low window. std::clamp
// needs ordered bounds: maxHeight must be at least 160 and maxWidth at least 0.
QSize recoveryDialogSize(const QSize &window, int maxWidth, int maxHeight)
{
    const int side = window.width() >= 400 ? 20 : 8;
    const int vertical = window.height() >= 560 ? 20 : 8;
    return {std::clamp(window.width() - 2 * side, 0, maxWidth), std::clamp(window.height() - 2 * vertical, 160, maxHeight)};
}

// QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() returns -1.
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
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    if (closeButton)
        *closeButton = close;
    auto *row = new QHBoxLayout;
    row->addWidget(heading, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    return row;
}

QLabel *recoveryDialogNote(const QString &key, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(key);
    // Left to itself, QLabel guesses the format and would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(smallBodyFont(label->font()));
    return label;
}

QWidget *recoveryDialogState(const QString &key, const QString &text)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    // This stretch and the equal one at the end keep the icon and message vertically centred.
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(OrvelIcon::history, box->palette().color(QPalette::PlaceholderText), 36));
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

} // namespace orvel
