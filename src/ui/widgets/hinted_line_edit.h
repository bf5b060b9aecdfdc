#pragma once

#include <QLineEdit>
#include <QString>

class QFontMetrics;

namespace orvel {

// What of `hint` fits `width` without a word cut: a hint is read as parts divided by two
// blanks or " · " (a title, then a shortcut or an explanation); as many leading parts as fit
// are shown whole. When even the first part does not fit, its leading words that fit are
// shown followed by "…"; when not one word fits, nothing.
QString fittedHint(const QString &hint, const QFontMetrics &metrics, int width);

// A line edit that shows the fitted part of its hint as the placeholder, so a narrow field
// never shows a hint cut inside a word. Its accessible description keeps the whole hint.
class HintedLineEdit : public QLineEdit {
public:
    explicit HintedLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

    void setHint(const QString &hint);
    const QString &hint() const { return _hint; }
    // The width the placeholder is drawn in: the text area less the icon actions shown.
    int hintWidth() const;

protected:
    // To be called when an icon action is shown or hidden: the room for the hint changed.
    void refitHint();
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString _hint;
};

} // namespace orvel
