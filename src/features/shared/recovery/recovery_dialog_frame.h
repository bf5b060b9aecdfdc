#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

class QDialog;
class QFrame;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QFont;
class QHBoxLayout;
class QLabel;
class QToolButton;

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

// Paints `label`'s text in the theme's error colour.
void showAsRecoveryError(QLabel &label);
// A frameless area that scrolls `content` vertically and fits it to its width.
QScrollArea *recoveryScrollArea(QWidget *content, const QString &key = {});
// `dialog`'s content as its whole: in a scrolling surface keyed `surfaceKey` when `scrolls`.
void setRecoveryDialogContent(QDialog *dialog, QWidget *content, bool scrolls, const QString &surfaceKey);

// A centred message over an icon, for empty and failed states.
QWidget *recoveryDialogState(const QString &key, const QString &text);
// A centred message and, when given, a retry button under it.
QWidget *recoveryDialogMessage(const QString &key, const QString &text, QPushButton *retry = nullptr);
// An outlined "Yeniden dene"-style button with the refresh icon.
QPushButton *recoveryRetryButton(const QString &key, const QString &text);
// The dialog's closing pair: "Vazgeç" (keyed `keyPrefix` + "cancel") rejects it, and the filled
// action keyed `actionKey` runs `act`; its text follows the dialog's state.
std::pair<QPushButton *, QPushButton *> recoveryDialogActions(QDialog *dialog, const QString &keyPrefix,
                                                              const QString &actionKey, std::function<void()> act);
// A centred running progress line.
QWidget *recoveryDialogProgress(const QString &key);
QFrame *recoveryDialogDivider(bool vertical = false);

// The list beside its preview with a divider between them, the list `listWidth` wide; in a
// narrow dialog the list alone takes the row's width (the dialog shows one of the two at a time).
void placeRecoveryListAndPreview(QHBoxLayout &row, QWidget *list, QWidget *preview, bool narrow, int listWidth);
// The column of a paged recovery list: a stack of the page's states, in this order, loading
// (`prefix` + "page-loading"), `failure` with `retry`, `empty` (`prefix` + "empty") and `list`,
// above `pages`. `states` gets the stack.
QWidget *recoveryPagedListColumn(const QString &prefix, const QString &failure, QPushButton *retry,
                                 const QString &empty, QWidget *list, QWidget *pages, QStackedWidget *&states);

// The page row under a paged recovery list: previous ("Önceki sayfa"), "Sayfa N" and next
// ("Sonraki sayfa"), keyed `prefix` + "previous", "page-number" and "next".
class RecoveryPageNavigation : public QWidget {
public:
    RecoveryPageNavigation(const QString &prefix, std::function<void()> previous, std::function<void()> next);

    void showPage(int pageIndex, bool previousEnabled, bool nextEnabled);

private:
    QToolButton *_previous;
    QLabel *_number;
    QToolButton *_next;
};

} // namespace orvel
