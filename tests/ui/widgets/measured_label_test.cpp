/*
 * Uses a plain QLabel as the reference for MeasuredLabel: both get the same text, wrapping and
 * change, and their sizes are compared before and after it. No size is written down as a number,
 * so the test does not depend on the fonts installed.
 */
#include "ui/widgets/measured_label.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Long enough to wrap at the narrow widths below, where a wrong wrapping width changes the height.
const QString kLongText = u"Öncelik 4–5 alanlar tekrar yaptıkları için geriye itilmez; düşük öncelikli alanlar yalnızca "
                          u"pozitif denge bonusu alır."_s;

// The measured label and a plain QLabel, changed alike, must report the same sizes.
void expectSameSizes(const MeasuredLabel &measured, const QLabel &plain)
{
    EXPECT_EQ(measured.sizeHint(), plain.sizeHint());
    EXPECT_EQ(measured.minimumSizeHint(), plain.minimumSizeHint());
    for (const int width : {0, 120, 260, 640})
        EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << "width " << width;
}

// Each change is made after the label was measured once, so a size kept from before it shows;
// every case runs on a wrapped label and on one line, which is measured on a shorter way.
TEST(MeasuredLabel, MeasuresAsQLabelDoesAfterWhateverShapesItsText)
{
    const struct {
        const char *change;
        // Takes the base class, and QLabel's setters are not virtual, so MeasuredLabel cannot
        // learn of a change by redefining them.
        std::function<void(QLabel &)> apply;
    } cases[] = {
        {"text", [](QLabel &label) { label.setText(u"Kısa"_s); }},
        {"longer text", [](QLabel &label) { label.setText(kLongText + u' ' + kLongText); }},
        {"font", [](QLabel &label) {
             QFont font = label.font();
             font.setPixelSize(19);
             label.setFont(font);
         }},
        {"contents margins", [](QLabel &label) { label.setContentsMargins(18, 18, 18, 18); }},
        {"margin", [](QLabel &label) { label.setMargin(9); }},
        {"indent", [](QLabel &label) { label.setIndent(30); }},
        {"word wrap switched", [](QLabel &label) { label.setWordWrap(!label.wordWrap()); }},
        {"no text", [](QLabel &label) { label.clear(); }},
        {"two lines", [](QLabel &label) { label.setText(u"Bugün\nBu hafta"_s); }},
        {"rich text", [](QLabel &label) { label.setText(u"<b>Kalın</b> ve düz"_s); }},
        {"right aligned", [](QLabel &label) { label.setAlignment(Qt::AlignRight | Qt::AlignTop); }},
        {"frame", [](QLabel &label) { label.setFrameStyle(QFrame::Box | QFrame::Plain); }},
        {"frame and indent", [](QLabel &label) {
             // QLabel derives an indent from the font when it has a frame and no indent is set;
             // here the indent is given, so the other path is measured.
             label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
             label.setIndent(12);
             label.setAlignment(Qt::AlignLeft | Qt::AlignBottom);
         }},
        {"minimum size", [](QLabel &label) { label.setMinimumSize(300, 90); }},
        {"maximum width", [](QLabel &label) { label.setMaximumWidth(150); }},
    };
    for (const bool wrapped : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.change) + (wrapped ? ", wrapped" : ", one line"));
            // A fresh pair for each case keeps one change from carrying over into the next.
            MeasuredLabel measured(kLongText);
            QLabel plain(kLongText);
            for (QLabel *label : {static_cast<QLabel *>(&measured), &plain})
                label->setWordWrap(wrapped);
            // This comparison must stay ahead of the change: it also makes the label measure
            // itself, and without it an outdated size could not show up below.
            expectSameSizes(measured, plain);
            c.apply(measured);
            c.apply(plain);
            expectSameSizes(measured, plain);
        }
    }
}

} // namespace
} // namespace orvel
