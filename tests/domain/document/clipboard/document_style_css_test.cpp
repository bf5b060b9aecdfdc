/*
 * Checks the helpers that read CSS colors and lengths and those that write styles back as CSS
 * text. Both parsers are driven by tables of raw values, where an empty optional means that the
 * value is refused rather than guessed or clamped. The writers are compared as whole strings, so
 * the order of declarations and the number format are part of what is fixed here. Styles outside
 * the accepted ranges make the writers throw FormatError instead of leaving the bad part out.
 */
#include "domain/document/clipboard/document_style_css.h"

#include "clipboard_test_support.h"

using namespace orvel;
using namespace orvel::clipboard_test;

TEST(DocumentCssColor, ReadsKeywordsHexAndFunctionalForms)
{
    struct Case {
        const char *value;
        // The value is 0xAARRGGBB in 64 bits, since an opaque color such as 0xFFFF0000 does not
        // fit a signed 32-bit integer.
        std::optional<qint64> argb;
    };
    // CSS hex puts alpha last while the result holds it first, so "#12345678" becomes 0x78123456,
    // and "#f008" doubles its digits to ff0000 with alpha 88. Half alpha is 127.5 of 255 and
    // rounds up to 0x80, whether it is written as 0.5 or 50%.
    const Case cases[] = {
        {"  RED ", 0xFFFF0000},
        {"transparent", 0},
        {"orange", 0xFFFFA500},
        {"grey", std::nullopt},
        {"currentcolor", std::nullopt},
        {"#F00", 0xFFFF0000},
        {"#f008", 0x88FF0000},
        {"#12345678", 0x78123456},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
        {"#ggg", std::nullopt},
        {"rgb(255, 128, 0)", 0xFFFF8000},
        {"rgb(100%,50%,0%)", 0xFFFF8000},
        {"rgb(255 128 0)", 0xFFFF8000},
        {"rgba(0,0,255,0.5)", 0x800000FF},
        {"rgb(0 0 255 / 50%)", 0x800000FF},
        {"rgba(0,0,255,1.5)", std::nullopt},
        {"rgb(256,0,0)", std::nullopt},
        {"rgb(-1,0,0)", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"rgb(1,2,3,4,5)", std::nullopt},
        {"rgb(1,(2),3)", std::nullopt},
        {"rgb(a,b,c)", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(parseDocumentCssColor(q(c.value)), c.argb);
    }
}

TEST(DocumentCssLength, ReadsPixelsAndPointsWithinBounds)
{
    struct Case {
        const char *value;
        double minimum;
        double maximum;
        std::optional<double> length;
    };
    // A point is 4/3 of a pixel, so 12pt gives 16. Both bounds are inclusive: 4px and 200px pass
    // for the range 4 to 200, while 200.5px is refused. Outer spaces and letter case do not
    // matter, but a space before the unit or an exponent does.
    const Case cases[] = {
        {"12pt", 0, 240, 16.0}, {".5px", 0, 240, 0.5},  {"12", 0, 240, 12.0},     {" 12PX ", 0, 240, 12.0},
        {"12em", 0, 240, {}},   {"-3px", 0, 240, {}},   {"1e2px", 0, 240, {}},    {"12 px", 0, 240, {}},
        {"3px", 4, 200, {}},    {"200px", 4, 200, 200}, {"200.5px", 4, 200, {}},  {"4px", 4, 200, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // The maximum is passed before the minimum, the reverse of the field order in Case.
        EXPECT_EQ(parseDocumentCssLength(q(c.value), c.maximum, c.minimum), c.length);
    }
}

TEST(DocumentStyleCss, WritesDeclarationsInTheirFixedOrder)
{
    // Alpha 0x80 is 128/255, hence the long fraction, while an opaque color takes the short hex
    // form. The link leaves no trace in the CSS.
    EXPECT_EQ(documentInlineStyleCss(DocumentInlineStyle(0x80FF0000, 0xFF00FF00, 14.0, q("https://a.example"))),
              q("color:rgba(255,0,0,0.5019607843137255);background-color:#00ff00;font-size:14.0px"));
    EXPECT_EQ(documentInlineStyleCss(DocumentInlineStyle(0x00000000, 0xFF0000FF, 12.5, std::nullopt)),
              q("color:rgba(0,0,0,0.0);background-color:#0000ff;font-size:12.5px"));
    EXPECT_EQ(documentInlineStyleCss(DocumentInlineStyle()), q(""));
    // The quote flag, the list style and the zero bottom margin give no declaration.
    EXPECT_EQ(documentBlockStyleCss(DocumentBlockStyle(true, DocumentListStyle::bullet, DocumentAlignment::end, 1.5, 12, 0)),
              q("text-align:right;line-height:1.5;margin-top:12.0px"));
    EXPECT_EQ(documentBlockStyleCss(DocumentBlockStyle(false, DocumentListStyle::none, DocumentAlignment::start,
                                                       std::nullopt, 0, 2.25)),
              q("margin-bottom:2.25px"));
}

TEST(DocumentStyleCss, RefusesStylesOutOfRange)
{
    using document_test::thrownMessage;
    EXPECT_EQ(thrownMessage<FormatError>(
                  [] { documentInlineStyleCss(DocumentInlineStyle(std::nullopt, std::nullopt, 3.0, std::nullopt)); }),
              q("Metin rengi, boyutu veya bağlantısı geçersiz."));
    EXPECT_EQ(thrownMessage<FormatError>(
                  [] { documentInlineStyleCss(DocumentInlineStyle({}, {}, {}, q("javascript:alert(1)"))); }),
              q("Metin rengi, boyutu veya bağlantısı geçersiz."));
    EXPECT_EQ(thrownMessage<FormatError>([] {
                  documentBlockStyleCss(DocumentBlockStyle(false, DocumentListStyle::none, DocumentAlignment::start, 9.0, 0, 0));
              }),
              q("Paragraf aralığı geçersiz."));
}

TEST(DocumentStyleCss, EscapesTheAmpersandFirst)
{
    // Replacing the ampersand after the other characters would escape it again inside the entities
    // just written, turning "<" into "&amp;lt;".
    EXPECT_EQ(escapeDocumentHtmlAttribute(q("a&lt;<b>\"c\"'")), q("a&amp;lt;&lt;b&gt;&quot;c&quot;&#39;"));
}
