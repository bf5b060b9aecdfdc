#include "domain/document/document_revision_snapshot.h"
#include "domain/document/document_table.h"
#include "domain/document/text_document_content.h"

#include "document_test_support.h"

#include <QElapsedTimer>
#include <random>

using namespace orvel;
using namespace orvel::document_test;

namespace {

// Valid texts the mutations start from: each reader's own form with a bit of everything.
const char *kFormat = "{\"version\":2,\"heading\":1,\"runs\":[{\"start\":0,\"end\":2,\"marks\":3}],\"style\":{\"version\":1,"
                      "\"block\":{\"quote\":true,\"list\":\"bullet\",\"align\":\"end\",\"line_height\":1.5,"
                      "\"space_before\":2,\"space_after\":0},\"runs\":[{\"start\":1,\"end\":3,\"style\":{\"color\":255,"
                      "\"font_size\":12.5,\"link\":\"https://a.b/%C3%A7\"}}]}}";
const char *kTable = "{\"version\":1,\"id\":\"t\",\"header_row\":true,\"columns\":[\"c1\",\"c2\"],\"rows\":[{\"id\":\"r\","
                     "\"cells\":[{\"id\":\"a\",\"text\":\"abc\",\"format\":{\"version\":1,\"heading\":0,\"runs\":"
                     "[{\"start\":0,\"end\":1,\"marks\":1}]}},{\"id\":\"b\",\"text\":\"\",\"format\":null}]}]}";
const std::string kContent = std::string("{\"version\":1,\"columns\":[{\"id\":\"col\",\"weight\":1.5,\"blocks\":[{\"id\":\"blk\","
                                         "\"depth\":0,\"text\":\"abc\",\"type\":\"paragraph\",\"completed\":false,"
                                         "\"created_at\":\"2025-03-05T08:30:00.123Z\",\"format\":") + kFormat
    + ",\"table_data\":" + kTable + "}]}]}";
const std::string kSnapshot = std::string("{\"version\":3,\"title\":\"x\",\"columns\":[{\"weight\":1.0,\"blocks\":[{\"key\":"
                                          "\"persisted:s\",\"sync_id\":\"s\",\"depth\":0,\"text\":\"abc\",\"type\":\"paragraph\","
                                          "\"completed\":false,\"created_at\":\"2025-01-02T03:04:05.006Z\",\"priority\":3,"
                                          "\"planned_date\":\"2025-03-05\",\"format\":") + kFormat + ",\"table_data\":" + kTable
    + "}]}],\"legacy_markdown_body\":\"b\"}";

class Mutator {
public:
    explicit Mutator(unsigned seed) : _random(seed) {}

    std::string text(std::string source)
    {
        static const std::string segments[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", "0", "-1", "1.0", "1e3",
                                             "null", "true", "\"x\"", "99999999999999999999", "\xF0\x9F\x98\x80", "\xff",
                                             "\\ud83d", "\\udc00", "\\ude00", "\\u"};
        const int edits = 1 + pick(3);
        for (int i = 0; i < edits && !source.empty(); ++i) {
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(source.size())));
            switch (pick(4)) {
            case 0: source.erase(at, 1 + static_cast<std::size_t>(pick(8))); break;
            case 1: source.insert(at, segments[pick(std::size(segments))]); break;
            case 2: source[at] = static_cast<char>(pick(256)); break;
            default: source.insert(at, source.substr(at, static_cast<std::size_t>(pick(16)))); break;
            }
        }
        return source;
    }

    // Replaces one node of the tree, or drops or adds a map key.
    Json tree(Json value)
    {
        std::vector<Json *> nodes;
        collect(value, nodes);
        Json &target = *nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
        if (target.is_object() && !target.empty() && pick(3) == 0) {
            target.erase(target.begin());
        } else if (target.is_object() && pick(3) == 0) {
            target["extra"] = nullptr;
        } else {
            static const Json values[] = {nullptr, true, 0, -1, 1, 2, 3, 65536, 1.0, 0.5, -0.0, "", "x", "paragraph",
                                          Json::array(), Json::object(), 18446744073709551615ull, 4294967296LL,
                                          jsonString(QString(QChar(0xd83d))), jsonString(QString::fromStdU16String(u"a\xdc00" u"b"))};
            target = values[pick(std::size(values))];
        }
        return value;
    }

private:
    int pick(std::size_t bound) { return std::uniform_int_distribution<int>(0, static_cast<int>(bound) - 1)(_random); }
    int pick(int bound) { return pick(static_cast<std::size_t>(bound)); }

    static void collect(Json &value, std::vector<Json *> &nodes)
    {
        nodes.push_back(&value);
        if (value.is_structured())
            for (Json &child : value)
                collect(child, nodes);
    }

    std::mt19937 _random;
};

// Runs `read` over mutations of `seed` for about `budgetMs`; only our own errors may
// escape.
void fuzz(const std::string &seed, const std::function<void(const std::string &)> &read, unsigned randomSeed,
          qint64 budgetMs = 700)
{
    ASSERT_NO_THROW(read(seed)) << "the seed itself must be valid";
    Mutator mutator(randomSeed);
    const Json parsed = parseJsonUtf8(seed);
    QElapsedTimer timer;
    timer.start();
    int accepted = 0;
    int runs = 0;
    while (timer.elapsed() < budgetMs) {
        const std::string input = (runs % 2) ? mutator.text(seed) : writeJsonUtf8(mutator.tree(parsed));
        ++runs;
        try {
            read(input);
            ++accepted;
        } catch (const OrvelError &) {
        } catch (const std::exception &error) {
            ADD_FAILURE() << "foreign error " << error.what() << " for " << input;
            return;
        }
    }
    EXPECT_GT(runs, 100);
    EXPECT_LT(accepted, runs);
}

} // namespace

TEST(DocumentReaderFuzz, MutatedInputOnlyRaisesOurErrors)
{
    // The format column holds the legacy form only.
    fuzz("{\"version\":1,\"heading\":3,\"runs\":[{\"start\":0,\"end\":1,\"marks\":1},{\"start\":1,\"end\":3,\"marks\":8}]}",
         [](const std::string &text) { DocumentTextFormat::fromDatabaseValue(SqlValue(QString::fromStdString(text)), q("abc")); },
         1);
    fuzz(kFormat, [](const std::string &text) { DocumentTextFormat::fromJson(parseJsonUtf8(text), q("abc")); }, 2);
    fuzz(kTable, [](const std::string &text) { DocumentTable::decode(QString::fromStdString(text)); }, 3);
    fuzz(kContent, [](const std::string &text) { TextDocumentContent::decode(QString::fromStdString(text)); }, 4);
    fuzz(kSnapshot, [](const std::string &text) { DocumentRevisionSnapshot::decode(QString::fromStdString(text)); }, 5);
}

TEST(DocumentReaderFuzz, MutatedInputWithLoneSurrogatesOnlyRaisesOurErrors)
{
    // The same seeds with texts that hold lone surrogate escapes, as the writer writes them;
    // "a\ud83db" is as long as "abc", so the runs still fit.
    const auto withSurrogates = [](std::string seed) {
        for (const auto &[from, to] : {std::pair<std::string, std::string>{"\"abc\"", "\"a\\ud83db\""},
                                       {"\"b\"", "\"\\udc00\""}, {"\"x\"", "\"x\\ud83d\""}})
            for (std::size_t at = seed.find(from); at != std::string::npos; at = seed.find(from, at + to.size()))
                seed.replace(at, from.size(), to);
        EXPECT_NE(seed.find("\\ud83d"), std::string::npos);
        return seed;
    };
    fuzz(withSurrogates(kTable), [](const std::string &text) { DocumentTable::decode(QString::fromStdString(text)); }, 7, 300);
    fuzz(withSurrogates(kContent), [](const std::string &text) { TextDocumentContent::decode(QString::fromStdString(text)); },
         8, 300);
    fuzz(withSurrogates(kSnapshot),
         [](const std::string &text) { DocumentRevisionSnapshot::decode(QString::fromStdString(text)); }, 9, 300);
}

TEST(DocumentReaderFuzz, DeepNestingIsRefusedBeforeAReaderWalksIt)
{
    // A style this deep used to take the process down in the style reader.
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    const std::string format = "{\"version\":2,\"heading\":1,\"runs\":[],\"style\":{\"version\":1,\"block\":" + deep
        + ",\"runs\":[]}}";
    EXPECT_THROW(DocumentTextFormat::fromJson(parseJsonUtf8(format), q("abc")), FormatError);
    const std::string content = kContent.substr(0, kContent.find("\"format\":") + 9) + deep + "}]}]}";
    EXPECT_EQ(thrownMessage<FormatError>([&] { TextDocumentContent::decode(QString::fromStdString(content)); }),
              q("Document content is invalid or unsupported."));
}

TEST(DocumentReaderFuzz, RefusalsCarryTheReadersMessages)
{
    Mutator mutator(6);
    for (int i = 0; i < 300; ++i) {
        const QString table = QString::fromStdString(mutator.text(kTable));
        try {
            DocumentTable::decode(table);
        } catch (const FormatError &error) {
            ASSERT_EQ(error.message(), q("Tablo verisi geçersiz veya desteklenmiyor.")) << table.toStdString();
        }
        const QString content = QString::fromStdString(mutator.text(kContent));
        try {
            TextDocumentContent::decode(content);
        } catch (const FormatError &error) {
            ASSERT_EQ(error.message(), q("Document content is invalid or unsupported.")) << content.toStdString();
        }
        const QString snapshot = QString::fromStdString(mutator.text(kSnapshot));
        try {
            DocumentRevisionSnapshot::decode(snapshot);
        } catch (const FormatError &error) {
            ASSERT_EQ(error.message(), q("Belge kurtarma kopyası geçersiz veya desteklenmiyor.")) << snapshot.toStdString();
        }
    }
}
