/*
 * Shows the highlights of a release in a modal-style dialog sized to its content and to the window
 * it belongs to. Small builders make the header, the items and the scroll area, and the dialog's
 * constructor measures these parts, picks one of two layouts and fixes the size. Both buttons end
 * it through the `pop` callback, after which `showReleaseHighlights` runs the caller's `closed`
 * function.
 */
#include "features/update/release_highlights_dialog.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "features/update/release_highlights.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kDialogMaxWidth = 560;
constexpr int kReleaseHighlightsDialogMargin = 24;
constexpr int kTileSize = 40;
constexpr int kMaxHeight = 640;
// Compared with the height the dialog may take, not with the height its items need.
constexpr int kSingleListBelow = 360;

QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight)
{
    auto *label = new QLabel(text);
    // Wrapping makes a label's height depend on its width, which is why the dialog measures its
    // parts with `heightAt`.
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The fixed height of 1 px is counted in the dialog's natural height; a thicker line must be added
// there too.
QFrame *highlightsDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(u"background-color: palette(mid); border: none;"_s);
    return line;
}

// Wrapped text has no single right height: a narrower width means more lines. Widgets whose height
// does not follow their width are measured by their size hint instead.
int heightAt(QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// The bottom margin is 16 and not 24 because a divider follows. The text column takes the spare
// width, so the title can use the full row before it wraps.
QWidget *header(const ReleaseHighlights &highlights)
{
    auto *header = new QWidget;
    header->setObjectName(u"releaseHighlightsHeader"_s);
    header->setAccessibleName(u"Bu sürümde neler yeni?"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(kReleaseHighlightsDialogMargin, kReleaseHighlightsDialogMargin, kReleaseHighlightsDialogMargin, 16);
    row->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(orvelIconPixmap(OrvelIcon::sparkle, OrvelTheme::primary(), 30));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(textLabel(u"Bu sürümde neler yeni?"_s, 22, QFont::DemiBold));
    QLabel *version = textLabel(u"Orvel v"_s + highlights.version, 13, QFont::Normal);
    version->setObjectName(u"releaseHighlightsVersion"_s);
    // A palette role instead of a fixed colour lets the version line follow the theme.
    version->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(version);
    row->addLayout(lines, 1);
    return header;
}

QWidget *item(const ReleaseHighlight &highlight)
{
    auto *item = new QWidget;
    item->setObjectName(u"releaseHighlightsItem"_s);
    // Title and body are joined into one name, so assistive tools can present the item as a whole.
    item->setAccessibleName(highlight.title + u". "_s + highlight.body);
    item->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *tile = new QLabel;
    tile->setFixedSize(kTileSize, kTileSize);
    tile->setAlignment(Qt::AlignCenter);
    // The primary container: the accent laid lightly on the dialog's surface.
    tile->setStyleSheet(u"background-color: %1; border-radius: 12px;"_s.arg(
        mixColors(item->palette().color(QPalette::Window), OrvelTheme::primary(), 0.2).name()));
    tile->setPixmap(orvelIconPixmap(highlight.icon, OrvelTheme::primary(), 22));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->addWidget(textLabel(highlight.title, 15, QFont::DemiBold));
    lines->addWidget(textLabel(highlight.body, 13, QFont::Normal));
    row->addLayout(lines, 1);
    return item;
}

// Items appear in the order of the vector. Side margins equal those of the header and the button
// row, which keeps the three aligned.
QWidget *itemList(const ReleaseHighlights &highlights)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(kReleaseHighlightsDialogMargin, 16, kReleaseHighlightsDialogMargin, 16);
    column->setSpacing(18);
    for (const ReleaseHighlight &highlight : highlights.items)
        column->addWidget(item(highlight));
    return list;
}

QScrollArea *scrollView(QWidget *inside)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"releaseHighlightsScrollView"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so its text wraps to fit. This is what makes it
    // workable to switch the horizontal scroll bar off below.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of `inside`.
    scroll->setWidget(inside);
    return scroll;
}

// The dialog of the running version's highlights, as tall as its items or as the window
// allows, up to 640 px.
class ReleaseHighlightsDialog final : public QDialog {
public:
    // `root` must already have its final size, since width and height limit are read from it once
    // and the dialog's size is fixed at the end.
    ReleaseHighlightsDialog(QWidget *root, const ReleaseHighlights &highlights, DialogPop<bool> pop) : QDialog(root)
    {
        setObjectName(u"releaseHighlightsDialog"_s);
        setWindowTitle(u"Bu sürümde neler yeni?"_s);
        const int width = std::min(kDialogMaxWidth, root->width());
        // A window 1000 px high gives 640, one 500 px high gives 500.
        const int limit = std::clamp(root->height(), 0, kMaxHeight);

        auto *skip = new QPushButton(u"Atla"_s);
        skip->setObjectName(u"releaseHighlightsSkip"_s);
        styleTextDialogAction(*skip);
        auto *done = new QPushButton(u"Anladım"_s);
        done->setObjectName(u"releaseHighlightsDone"_s);
        styleFilledDialogAction(*done, true);
        // Both only close: every caller marks the version seen afterwards.
        connect(skip, &QPushButton::clicked, this, [pop] { pop(true); });
        // The value passed makes no difference, as the handler in `showReleaseHighlights` ignores
        // the result.
        connect(done, &QPushButton::clicked, this, [pop] { pop(true); });
        auto *actions = new QWidget;
        QHBoxLayout *actionRow = dialogActionRow({skip, done});
        actions->setLayout(actionRow);
        actionRow->setContentsMargins(kReleaseHighlightsDialogMargin, 14, kReleaseHighlightsDialogMargin, 18);

        auto *content = new QWidget;
        content->setObjectName(u"releaseHighlightsDialogContent"_s);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QWidget *top = header(highlights);
        QWidget *items = itemList(highlights);
        // Measures as if a vertical scroll bar took its share of the width. Text wraps no later at
        // this width than at the full one, so the height is not estimated too small when the bar
        // appears.
        const int innerWidth = width - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The 2 stands for the two dividers of 1 px each.
        const int natural = heightAt(top, innerWidth) + heightAt(items, innerWidth) + heightAt(actions, innerWidth) + 2;
        // With enough height only the items scroll, and header and buttons stay in view. Below 360
        // px the fixed parts would leave too little room for the items, so everything goes into
        // one scrolling list, buttons included.
        if (limit >= kSingleListBelow) {
            column->addWidget(top);
            column->addWidget(highlightsDivider());
            column->addWidget(scrollView(items), 1);
            column->addWidget(highlightsDivider());
            column->addWidget(actions);
        } else {
            auto *list = new QWidget;
            auto *listColumn = new QVBoxLayout(list);
            listColumn->setContentsMargins(0, 0, 0, 0);
            listColumn->setSpacing(0);
            listColumn->addWidget(top);
            listColumn->addWidget(highlightsDivider());
            listColumn->addWidget(items);
            listColumn->addWidget(highlightsDivider());
            listColumn->addWidget(actions);
            column->addWidget(scrollView(list), 1);
        }
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(content);
        // Content that needs 900 px in a limit of 640 gives a dialog of 640 that scrolls; content
        // that needs 400 gives one of 400.
        setFixedSize(width, std::min(natural, limit));
        // The focus starts on the button Return presses, not on the list of items.
        done->setFocus();
    }
};

} // namespace

// `closed` may be empty. It is moved into the result handler, so it lives on after this function
// returns, and whatever it captures must still be valid when the dialog ends.
QDialog *showReleaseHighlights(QWidget *context, std::function<void()> closed)
{
    return showOrvelDialog<bool>(
        context,
        [](QWidget *root, DialogPop<bool> pop) {
            return new ReleaseHighlightsDialog(root, ReleaseHighlights::current(), std::move(pop));
        },
        // Nothing needs answering: Escape and the window's close end it as "Atla" does.
        [closed = std::move(closed)](std::optional<bool>) {
            if (closed)
                closed();
        });
}

} // namespace orvel
