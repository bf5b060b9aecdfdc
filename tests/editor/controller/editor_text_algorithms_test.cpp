/*
 * Holds replacedTextInto to the result of replacedText, whatever buffer it is handed to write in.
 * The same table of replacements runs through an empty buffer, a large one, a one-character one
 * and one that is still shared. A separate case passes a buffer that the source text itself points
 * into.
 */
#include "editor/controller/editor_text_algorithms.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;

namespace {

struct Replacement {
    QString text;
    int start;
    int end;
    QString inserted;
};

const Replacement kReplacements[] = {
    {u"abcdef"_s, 3, 3, u"X"_s},   // typed in the middle
    {u"abcdef"_s, 0, 0, u"şğ"_s},  // at the start
    {u"abcdef"_s, 6, 6, u"\n"_s},  // at the end
    {u"abcdef"_s, 2, 4, {}},       // a deletion
    {u"abcdef"_s, 1, 5, u"1234567"_s},
    {u"abcdef"_s, 0, 6, {}},       // everything removed
    {u"abcdef"_s, 4, 99, u"Z"_s},  // an end past the text is clamped
    {{}, 0, 0, u"ilk"_s},
};

} // namespace

TEST(EditorTextAlgorithms, AReusedBufferGivesTheTextABuiltOneGives)
{
    for (const Replacement &r : kReplacements) {
        SCOPED_TRACE((r.text + u" → "_s + r.inserted).toStdString());
        const QString expected = replacedText(r.text, r.start, r.end, r.inserted);

        EXPECT_EQ(replacedTextInto(QString(), r.text, r.start, r.end, r.inserted), expected);

        // Its 114 characters exceed the longest result in the table, "a1234567f" with nine, so no
        // replacement needs more room. The address has to be read before the move gives the string
        // away.
        QString roomy = u"eski metin, uzun ve kimsenin tutmadığı"_s.repeated(3);
        roomy.detach();
        const QChar *roomyData = roomy.constData();
        const QString intoRoomy = replacedTextInto(std::move(roomy), r.text, r.start, r.end, r.inserted);
        EXPECT_EQ(intoRoomy, expected);
        EXPECT_EQ(intoRoomy.constData(), roomyData); // written in place, no new block

        QString tight = u"k"_s;
        tight.detach();
        EXPECT_EQ(replacedTextInto(std::move(tight), r.text, r.start, r.end, r.inserted), expected);

        // A buffer someone still holds is never written to.
        const QString held = u"tutulan eski metin"_s.repeated(4);
        EXPECT_EQ(replacedTextInto(held, r.text, r.start, r.end, r.inserted), expected);
        EXPECT_EQ(held, u"tutulan eski metin"_s.repeated(4));
    }
}

TEST(EditorTextAlgorithms, ABufferTheTextLiesInIsNotWrittenOver)
{
    QString buffer = u"abcdef"_s;
    buffer.detach();
    // The view is taken after detach(), which may move the characters. Writing "aXYZ" straight
    // into the buffer would overwrite "bcd" before it was copied behind the insertion.
    const QStringView text(buffer);
    EXPECT_EQ(replacedTextInto(std::move(buffer), text, 1, 1, u"XYZ"_s), u"aXYZbcdef"_s);
}
