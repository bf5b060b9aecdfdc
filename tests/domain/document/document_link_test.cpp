#include "domain/document/document_link.h"

#include "document_test_support.h"

using namespace orvel;
using namespace orvel::document_test;

TEST(DocumentLink, AcceptsWebAndMailLinksOnly)
{
    struct Case { QString link; bool safe; };
    const Case cases[] = {
        {q("https://ornek.com"), true},
        {q("HTTP://ornek.com/yol?a=1#b"), true},
        {q("https://ornek.com:65535/"), true},
        {q("https://ornek.com:0"), true},
        {q("https://[::1]:8080/x"), true},
        {q("https://ornek.com/%C3%A7"), true},
        {q("mailto:ali@ornek.com"), true},
        {q("mailto:ali@ornek.com?subject=Merhaba"), true},
        {q("https://ornek.com:65536"), false},
        {q("https://ornek.com:99999999999999999999"), false},
        {q("https://ornek.com:8a"), false},
        {q("https://ali@ornek.com"), false},
        {q("https://ali:sifre@ornek.com/"), false},
        {q("https://ornek.com/a b"), false},
        {q(" https://ornek.com"), false},
        {q("https://ornek.com\\x"), false},
        {q("https://örnek.com"), false},
        {q("https://ornek.com/%zz"), false},
        {q("https://ornek.com/%4"), false},
        {q("https://ornek.com/%0A"), false},
        {q("https://ornek.com/%7F"), false},
        {q("https://ornek.com/%C3"), false}, // not UTF-8
        {q("https://ornek.com/\t"), false},
        {q("http://"), false},
        {q("http:///yol"), false},
        {q("http:yol"), false},
        {q("mailto://ali@ornek.com"), false},
        {q("mailto:ali"), false},
        {q("mailto:"), false},
        {q("ftp://ornek.com"), false},
        {q("javascript:alert(1)"), false},
        {q("ornek.com"), false},
        {q("//ornek.com"), false},
        {QString(), false},
        {q("https://a.b/") + QString(2048 - 12, u'a'), true},
        {q("https://a.b/") + QString(2049 - 12, u'a'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.left(60).toStdString());
        EXPECT_EQ(isSafeDocumentLink(c.link), c.safe);
    }
}
