#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QFont;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {

// The size of a large recovery dialog over a window of `window`: 20 from the window's
// sides (8 below 400 wide) and from its top and bottom (8 below 560 high), at most
// `maxWidth` wide and between 160 and `maxHeight` high.
QSize recoveryDialogSize(const QSize &window, int maxWidth, int maxHeight);

// Whether the user's text size turns the 14 px body text into more than 20 px, so that a
// dialog lets its whole content scroll.
bool recoveryTextIsLarge(const QFont &body);

// The title row of a recovery dialog: the title in the large title size and a close button
// ("Kapat", key `closeKey`) that rejects `dialog`; `close`, when given, gets that button.
QHBoxLayout *recoveryDialogHeader(QDialog *dialog, const QString &title, const QString &closeKey,
                                  QToolButton **close = nullptr);

// A wrapped plain-text line in the small body size, found by `key`.
QLabel *recoveryDialogNote(const QString &key, const QString &text);

// A centred message over an icon, for empty and failed states.
QWidget *recoveryDialogState(const QString &key, const QString &text);

} // namespace orvel
