/*
 * Runs one table of titles through the markdown, text and PDF file name functions and pins the
 * exact name each gives. A row holds only the markdown name; the loop derives the other two
 * expected names from it, so a stem must come out the same whatever the extension. The rows cover
 * reserved device names, replaced characters, trimming and length limits. A title with nothing
 * usable left falls back to a fixed stem.
 */
#include "domain/document/export/creator_document_file_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(CreatorDocumentFileName, MakesTheTitleASafeFileName)
{
    // The length rows meet two limits, 80 code points and 200 UTF-8 bytes. 100 é stop at 80 code
    // points, only 160 bytes; 100 four-byte emoji stop at 50, exactly 200 bytes; a 67th € would
    // make 201 bytes.
    const struct {
        const char *name;
        QString title;
        QString markdown;
    } cases[] = {
        {"a plain title", u"Haftalık plan"_s, u"Haftalık plan.md"_s},
        {"a device name alone", u"CON"_s, u"Orvel-belge.md"_s},
        {"a device name with an extension", u"com1.txt"_s, u"Orvel-belge.md"_s},
        {"device names in any case", u"nUl.tar.gz"_s, u"Orvel-belge.md"_s},
        {"the last printer port", u"LPT9"_s, u"Orvel-belge.md"_s},
        {"a device name with blanks before its dot", u"aux  .md"_s, u"Orvel-belge.md"_s},
        {"a longer word is no device", u"CONSOLE"_s, u"CONSOLE.md"_s},
        {"port 0 is no device", u"com0"_s, u"com0.md"_s},
        {"reserved characters", u"a:b?"_s, u"a-b-.md"_s},
        {"every reserved character", u"<>:\"/\\|?*x"_s, u"---------x.md"_s},
        {"path separators and parent folders", u"../../etc/passwd"_s, u"----etc-passwd.md"_s},
        {"two dots inside", u"a..b"_s, u"a-b.md"_s},
        {"trailing dots and blanks", u"Plan. . ."_s, u"Plan.md"_s},
        {"dots and blanks alone", u"  ..  "_s, u"Orvel-belge.md"_s},
        {"nothing", u""_s, u"Orvel-belge.md"_s},
        {"a leading dot stays", u".gizli"_s, u".gizli.md"_s},
        {"controls, then the surrounding blanks trimmed", u" tab\there\n"_s, u"tab-here-.md"_s},
        {"DEL and C1 controls", u"a\u007fb\u0085c\u009fd"_s, u"a-b-c-d.md"_s},
        {"line and paragraph separators", u"a\u2028b\u2029c"_s, u"a-b-c.md"_s},
        {"an unpaired surrogate", u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00), u"a-b-.md"_s},
        {"100 letters é keep 80 code points", u"é"_s.repeated(100), u"é"_s.repeated(80) + u".md"_s},
        {"100 emoji keep the 50 that fit in 200 bytes", u"😀"_s.repeated(100), u"😀"_s.repeated(50) + u".md"_s},
        {"three-byte characters stop at 198 bytes", u"€"_s.repeated(67), u"€"_s.repeated(66) + u".md"_s},
        {"a name cut after a dot puts no second dot before the extension", u"x"_s.repeated(79) + u".y"_s,
         u"x"_s.repeated(79) + u".md"_s},
        {"a name cut after a blank keeps it", u"x"_s.repeated(79) + u" y"_s, u"x"_s.repeated(79) + u" .md"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(creatorDocumentExportFileName(c.title, CreatorDocumentExportFormat::markdown), c.markdown);
        // Dropping the three characters of ".md" leaves the stem, so a new row must keep that
        // ending.
        const QString stem = c.markdown.chopped(3);
        EXPECT_EQ(creatorDocumentExportFileName(c.title, CreatorDocumentExportFormat::text), stem + u".txt"_s);
        EXPECT_EQ(creatorDocumentPdfFileName(c.title), stem + u".pdf"_s);
    }
}

} // namespace
} // namespace orvel
