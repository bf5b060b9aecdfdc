/*
 * Feeds randomly damaged HTML to the clipboard decoder and accepts just two outcomes: a result, or
 * a FormatError with a message from a fixed list. The inputs start from four samples, one written
 * by the encoder itself and three foreign ones. A mutator cuts, repeats and inserts pieces, and
 * one to three rounds of it are applied before each decode. A fragment that decodes is encoded
 * again, so the encoder has to cope with whatever the decoder lets through.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include "clipboard_test_support.h"
#include "foreign_html_fixtures.h"

#include <QElapsedTimer>
#include <QSet>
#include <random>

using namespace orvel;
using namespace orvel::clipboard_test;

namespace {

// Every message the decoder may fail with; anything else, or a crash, is a fault.
const QSet<QString> &decoderMessages()
{
    // Filled once, on the first call, and shared from then on. A new decoder message has to be
    // added here, or the first input that triggers it fails the test.
    static const QSet<QString> messages = [] {
        QSet<QString> set;
        for (const char *message :
             {"Pano HTML boyut sınırı aşıldı.", "Pano HTML verisi geçersiz.", "Pano düğüm sınırı aşıldı.",
              "Pano HTML derinlik sınırı aşıldı.", "Pano blok türü geçersiz.", "Pano paragraf tamamlanmış olamaz.",
              "Pano mantıksal metadata geçersiz.", "Pano sayısal metadata geçersiz.",
              "Pano sayısal metadata sınır dışında.", "Pano liste biçimi geçersiz.", "Pano başlangıç sınırı yinelenmiş.",
              "Pano bitiş sınırı yinelenmiş.", "Pano tablo yapısı desteklenmiyor.", "Pano tablosu dikdörtgen olmalı.",
              "Pano tablo hücre sınırı aşıldı.", "Pano satır sayısı sınırı aşıldı.", "Pano tablosu tam blok olmalı."})
            set.insert(q(message));
        return set;
    }();
    return messages;
}

QString encoderSample()
{
    // The text run covers 0 to 2 and the style run 1 to 3, so they overlap on one character and
    // neither contains the other.
    const DocumentTextFormat rich(1, {{0, 2, 3}},
                                  DocumentTextStyle(listStyle(DocumentListStyle::numbered, true),
                                                    {{1, 3, DocumentInlineStyle(0x80FF0000, {}, 12.0, q("https://a.example"))}}));
    return EditorClipboardHtmlCodec::encode(EditorClipboardFragment(
        {paragraph("abcd", 0, rich), todo("t", true, 2, styled(listStyle(DocumentListStyle::bullet))), bullet("b", 3),
         tableRow(EditorClipboardTable(true, {{cell("h", DocumentTextFormat(2)), cell("x")}, {cell("a\nb"), cell("")}}), "Cap")},
        {.startsAtLineStart = false}));
}

class HtmlMutator {
public:
    explicit HtmlMutator(unsigned seed) : _random(seed) {}

    QString mutate(QString html)
    {
        static const char *const pieces[] = {
            "<", ">", "</", "/>", "\"", "'", "=", "<div>", "</div>", "<p>", "</p>", "<li>", "<ul>", "<ol>", "<table>",
            "<tr>", "<td>", "<th>", "</td>", "<thead>", "<caption>", "<br>", "<b>", "</b>", "<svg>", "<script>",
            "<!--", "-->", "<![CDATA[", "&amp;", "&#0;", "&#xD800;", " style=\"display:none\"", " colspan=\"2\"",
            " data-orvel-depth=\"07\"", " data-orvel-block=\"todo\"", " data-orvel-completed=\"true\"",
            " data-orvel-list=\"bullet\"", " data-orvel-starts-at-line-start=\"false\"", " style=\"font-size:1e400px\"",
            " style=\"color:rgba(1,2,3,4)\"", " style=\"line-height:99999999999999999999px\"", " hidden", "\xF0\x9F\x98\x80",
            "\n", "\r", "\t", " "};
        // One to four edits, since pick(4) gives 0 to 3. Each edit works on the result of the one
        // before, so a later one can land inside a piece just inserted.
        const int edits = 1 + pick(4);
        for (int i = 0; i < edits; ++i) {
            // The position is drawn again for each edit because the length changes. An empty
            // string has just position 0, where remove does nothing and the inserts still work.
            const qsizetype at = html.isEmpty() ? 0 : pick(static_cast<int>(html.size()));
            switch (pick(5)) {
            case 0: html.remove(at, 1 + pick(12)); break;
            case 1: html.insert(at, QString::fromUtf8(pieces[pick(std::size(pieces))])); break;
            case 2: html.insert(at, html.mid(at, pick(64))); break;
            // Covers every UTF-16 unit from 0 to 0xFFFF, so NUL and lone surrogates occur too.
            case 3: html.insert(at, QChar(static_cast<char16_t>(pick(0x10000)))); break;
            default: html.insert(at, nesting()); break;
            }
        }
        return html;
    }

private:
    // The distribution includes both ends, hence the minus one: pick(5) gives 0 to 4. A bound of 0
    // or less is raised to 1 and gives 0, which keeps the range valid.
    int pick(int bound) { return std::uniform_int_distribution<int>(0, std::max(bound, 1) - 1)(_random); }

    // Deep or wide nesting of one element, open or closed.
    QString nesting()
    {
        static const char *const tags[] = {"div", "span", "li", "ul", "td", "b", "blockquote", "p"};
        const QString tag = QString::fromLatin1(tags[pick(std::size(tags))]);
        // Either 200 to 399 or 1000 to 3999 elements, so both moderate and extreme counts come up.
        // The longest result is 3999 closed blockquotes of 26 characters, about 104,000 in all.
        const int count = pick(2) ? 200 + pick(200) : 1000 + pick(3000);
        const bool closed = pick(2) == 0;
        QString open = u'<' + tag + u'>';
        // Open tags alone nest one inside the other and test depth; the closed form below puts the
        // elements side by side and tests width.
        if (!closed)
            return open.repeated(count);
        return (open + u'x' + QStringLiteral("</") + tag + u'>').repeated(count);
    }

    // One engine serves the whole run, so each input depends on all draws before it. A failing
    // input cannot be made again from the seed alone without repeating the earlier rounds, which
    // is why the failure prints the HTML.
    std::mt19937 _random;
};

} // namespace

// Bounded by time, not by a count, so it fits the test run on a slow machine too; the seed keeps
// every run's inputs the same.
TEST(EditorClipboardHtmlDecoderFuzz, MutatedHtmlDecodesOrFailsWithTheDecodersOwnErrors)
{
    const QString samples[] = {encoderSample(), q(foreign_html::kBrowserSelection), q(foreign_html::kOfficeDocument),
                               q(foreign_html::kMailQuote)};
    HtmlMutator mutator(20261216);
    QElapsedTimer timer;
    timer.start();
    int decoded = 0;
    int refused = 0;
    while (timer.elapsed() < 30000) {
        // The sum of the two counters is the number of inputs finished, so it walks through the
        // samples in turn and also sets the rounds. Input 5 uses sample 5 % 4 = 1 and gets 1 + 5 %
        // 3 = 3 rounds.
        QString html = samples[(decoded + refused) % std::size(samples)];
        for (int round = 0; round < 1 + (decoded + refused) % 3; ++round)
            html = mutator.mutate(html);
        try {
            // An empty optional means nothing usable was found and counts as decoded. The encode
            // call stands inside the try, so a FormatError from it must also carry a listed
            // message; an exception of another type leaves the loop and fails the test.
            if (const std::optional<EditorClipboardFragment> fragment = EditorClipboardHtmlCodec::decode(html))
                EditorClipboardHtmlCodec::encode(*fragment); // whatever is read can be written again
            ++decoded;
        } catch (const FormatError &error) {
            ++refused;
            if (!decoderMessages().contains(error.message()))
                FAIL() << "unexpected message " << error.what() << " for " << html.toStdString();
        }
    }
    // Both counters must move, or the mutations would be so weak or so destructive that one of the
    // two paths was never tried.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}
