/*
 * Tests PlatformEditorClipboard against an in-memory clipboard that plays the native side. The
 * tests use the fake's own handler, replace it with one that gives wrong answers or throws, or
 * remove it. A wrong shape costs only the value concerned and a missing handler costs the HTML
 * form, while an exception reaches the caller.
 */
#include "core/platform/in_memory_editor_clipboard.h"
#include "core/platform/platform_editor_clipboard.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The same fake serves as both constructor arguments, so the native route and the plain-text
// fallback end in the same stored fields. `native` has to be declared first, because members are
// built in that order and `clipboard` refers to it.
struct Host {
    InMemoryEditorClipboard native;
    PlatformEditorClipboard clipboard{native, native};
};

} // namespace

TEST(PlatformEditorClipboard, WritesAndReadsBothFormsThroughTheNativeSide)
{
    Host host;
    EXPECT_TRUE(host.clipboard.write({.text = s("a"), .html = s("<p>a</p>"), .htmlAvailable = true}));
    EXPECT_EQ(host.native.storedHtml, s("<p>a</p>"));
    EXPECT_EQ(host.clipboard.read(), (EditorClipboardData{s("a"), s("<p>a</p>"), true}));
    EXPECT_TRUE(host.clipboard.write({}));
    EXPECT_EQ(host.native.storedText, s("")); // no text is sent as the empty text
    EXPECT_EQ(host.clipboard.read(), (EditorClipboardData{s(""), std::nullopt, false}));
}

TEST(PlatformEditorClipboard, DegradesWrongAnswerShapes)
{
    Host host;
    // Only a real boolean true means success. QVariant would convert both 1 and the text "true" to
    // true, so these two cases show that the type is checked as well.
    const QVariant writeAnswers[] = {QVariant(), QVariant(1), QVariant(s("true")), QVariant(false)};
    for (const QVariant &answer : writeAnswers) {
        host.native.setNativeHandler([&](const QString &, const QVariantMap &) { return answer; });
        EXPECT_FALSE(host.clipboard.write({.text = s("a")})) << answer.typeName();
    }
    host.native.setNativeHandler([](const QString &, const QVariantMap &) {
        // Each field is judged alone: the number 5 is no text and becomes absent, the HTML is
        // kept, and "true" as text is no boolean and gives false.
        return QVariantMap{{s("text"), 5}, {s("html"), s("<b>x</b>")}, {s("htmlAvailable"), s("true")}};
    });
    EXPECT_EQ(host.clipboard.read(), (EditorClipboardData{std::nullopt, s("<b>x</b>"), false}));
    host.native.setNativeHandler([](const QString &, const QVariantMap &) { return QVariant(s("no map")); });
    EXPECT_EQ(host.clipboard.read(), EditorClipboardData());
}

TEST(PlatformEditorClipboard, FallsBackToPlainTextWithoutANativeHandler)
{
    Host host;
    host.native.removeNativeHandler();
    EXPECT_EQ(host.clipboard.read(), EditorClipboardData()); // an empty system clipboard
    EXPECT_TRUE(host.clipboard.write({.text = s("plain")}));
    EXPECT_EQ(host.native.storedText, s("plain"));
    // The text is stored all the same; false tells the caller that the HTML form was lost.
    EXPECT_FALSE(host.clipboard.write({.text = s("both"), .html = s("<p>both</p>"), .htmlAvailable = true}));
    EXPECT_EQ(host.native.storedText, s("both"));
    EXPECT_EQ(host.native.storedHtml, std::nullopt);
    EXPECT_EQ(host.clipboard.read(), (EditorClipboardData{s("both"), std::nullopt, false}));
}

TEST(PlatformEditorClipboard, PassesNativeErrorsOn)
{
    Host host;
    host.native.setNativeHandler([](const QString &, const QVariantMap &) -> QVariant {
        throw StateError(s("clipboard busy"));
    });
    // Unlike an answer of the wrong shape, an exception is neither turned into false nor into the
    // plain-text fallback.
    EXPECT_THROW(host.clipboard.write({.text = s("a")}), StateError);
    EXPECT_THROW(host.clipboard.read(), StateError);
}
