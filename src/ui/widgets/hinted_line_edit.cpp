/*
 * Works out how much of a hint fits a line edit as its placeholder and keeps that current. setHint
 * stores the whole hint; refitHint measures the free width with hintWidth, lets fittedHint pick
 * the text and sets it. Resizes, font changes and style changes run refitHint again from the
 * stored hint, so a field that widens gets back the parts it had dropped.
 */
#include "ui/widgets/hinted_line_edit.h"

#include <QAction>
#include <QEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// QLineEdit keeps this much free on each side of its text, and gives each icon action a
// button its icon size plus 6 wide, plus the icon margin.
constexpr int kLineEditTextMargin = 2;
constexpr int kLineEditIconPadding = 6;

bool fits(const QFontMetrics &metrics, const QString &text, int width)
{
    // The test QLineEdit makes before it elides its placeholder.
    return metrics.elidedText(text, Qt::ElideRight, width) == text;
}

} // namespace

QString fittedHint(const QString &hint, const QFontMetrics &metrics, int width)
{
    if (fits(metrics, hint, width))
        return hint;
    static const QRegularExpression partBreak(u"  | · "_s);
    QString shown;
    // Each leading piece is longer than the one before, so the first that is too wide ends the
    // search. For "Search  Ctrl+K · all notes" it tries "Search", then "Search  Ctrl+K"; the whole
    // hint was tried above.
    for (QRegularExpressionMatchIterator breaks = partBreak.globalMatch(hint); breaks.hasNext();) {
        const QString leading = hint.left(breaks.next().capturedStart());
        if (!fits(metrics, leading, width))
            break;
        shown = leading;
    }
    if (!shown.isEmpty())
        return shown;
    const QString first = hint.section(partBreak, 0, 0);
    // Drops one word at a time from the end. Stopping at 0 also keeps end - 1 from becoming -1,
    // which lastIndexOf takes as the last character.
    for (qsizetype end = first.lastIndexOf(u' '); end > 0; end = first.lastIndexOf(u' ', end - 1)) {
        const QString words = first.left(end) + u'…';
        if (fits(metrics, words, width))
            return words;
    }
    return {};
}

void HintedLineEdit::setHint(const QString &hint)
{
    _hint = hint;
    setAccessibleDescription(hint);
    refitHint();
}

int HintedLineEdit::hintWidth() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int iconWidth = style()->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, this) + kLineEditIconPadding
                          + style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, this);
    // An action takes room only while it is visible and a tool button of this edit shows it; one
    // merely added to the edit has no such button.
    const auto isIconAction = [this](const QAction *action) {
        const QList<QObject *> shownBy = action->associatedObjects();
        return action->isVisible() && std::any_of(shownBy.begin(), shownBy.end(), [this](const QObject *object) {
                   return object->parent() == this && qobject_cast<const QToolButton *>(object);
               });
    };
    const QList<QAction *> all = actions();
    const auto icons = int(std::count_if(all.begin(), all.end(), isIconAction));
    return contents.width() - textMargins().left() - textMargins().right() - icons * iconWidth
           - 2 * kLineEditTextMargin - std::max(0, -fontMetrics().minLeftBearing());
}

void HintedLineEdit::refitHint()
{
    const QString shown = fittedHint(_hint, fontMetrics(), hintWidth());
    if (shown != placeholderText())
        setPlaceholderText(shown);
}

void HintedLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    refitHint();
}

void HintedLineEdit::changeEvent(QEvent *event)
{
    // The base class goes first, so the measuring below sees its reaction to the new font or
    // style.
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refitHint();
}

} // namespace orvel
