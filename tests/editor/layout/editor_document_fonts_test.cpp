/*
 * Checks the counter that marks font metrics as out of date and the loader that registers the
 * document's faces. Most tests drive both with fakes: a QObject whose renaming announces a font
 * change, and lambdas that count reads and registrations. The loader holds on to the counter it is
 * given, so a finished load shows as one step in the counter and a failed one shows as none. The
 * last test uses the process-wide family and Qt's real font database instead.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/layout/editor_font_metrics_epoch.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A stand-in for the application's font change announcement: renaming the object announces.
struct FakeFontSource {
    // Owned through a pointer so that a test can move the old object out, keep it alive and put
    // another in its place.
    std::unique_ptr<QObject> notifier = std::make_unique<QObject>();

    // The closure reads notifier at each call, so a swapped object is handed out from the next
    // call on. It captures this, so the fake must outlive the epoch that holds the closure.
    std::function<SystemFontChangeSource()> current()
    {
        return [this] {
            return SystemFontChangeSource{
                .notifier = notifier.get(), .subscribe = [](QObject *object, std::function<void()> onChange) {
                    // The object is both sender and context, so the connection ends when the
                    // object is destroyed.
                    return QObject::connect(object, &QObject::objectNameChanged, object,
                                            [onChange = std::move(onChange)] { onChange(); });
                }};
        };
    }
    // Qt emits objectNameChanged only when the name really changes, so a letter is appended to
    // make every call announce.
    static void announce(QObject &object) { object.setObjectName(object.objectName() + u"x"_s); }
};

EditorDocumentFontAssets fakeAssets() { return {"r", "b", "i", "bi"}; }

TEST(EditorFontMetricsEpoch, SystemFontChangesRaiseItByOneAndAReadNeverSubscribesTwice)
{
    FakeFontSource source;
    EditorFontMetricsEpoch epoch(source.current());
    int heard = 0;
    epoch.addListener([&] { ++heard; });
    EXPECT_EQ(epoch.value(), 0);
    // If this second read subscribed again, the single announcement below would raise the value by
    // more than one.
    EXPECT_EQ(epoch.value(), 0);
    FakeFontSource::announce(*source.notifier);
    EXPECT_EQ(epoch.value(), 1);
    EXPECT_EQ(heard, 1);
    epoch.advance();
    EXPECT_EQ(epoch.value(), 2);
    EXPECT_EQ(heard, 2);
}

TEST(EditorFontMetricsEpoch, FollowsAReplacedSourceAndForgetsTheOldOne)
{
    FakeFontSource source;
    EditorFontMetricsEpoch epoch(source.current());
    EXPECT_EQ(epoch.value(), 0);
    // The old object has to stay alive: destroying it would drop its connection, and its silence
    // afterwards would prove nothing.
    std::unique_ptr<QObject> old = std::move(source.notifier);
    source.notifier = std::make_unique<QObject>();
    EXPECT_EQ(epoch.value(), 0); // this read moves the subscription
    FakeFontSource::announce(*old);
    EXPECT_EQ(epoch.value(), 0);
    FakeFontSource::announce(*source.notifier);
    EXPECT_EQ(epoch.value(), 1);
}

TEST(EditorDocumentFontLoader, ASuccessfulLoadAdvancesOnceAndIsNotRepeated)
{
    FakeFontSource source;
    EditorFontMetricsEpoch epoch(source.current());
    int registrations = 0;
    QStringList order;
    EditorDocumentFontLoader loader(fakeAssets, [&](const QString &family, const EditorDocumentFontAssets &assets) {
        ++registrations;
        EXPECT_EQ(family, u"OrvelDocumentSans"_s);
        order << QString::fromLatin1(assets.regular()) << QString::fromLatin1(assets.bold())
              << QString::fromLatin1(assets.italic()) << QString::fromLatin1(assets.boldItalic());
        FakeFontSource::announce(*source.notifier); // as QFontDatabase does for each face
    }, epoch);
    loader.ensureLoaded();
    loader.ensureLoaded();
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(order, (QStringList{u"r"_s, u"b"_s, u"i"_s, u"bi"_s}));
    // The registrar announces once and the loader advances by itself, yet both together must count
    // as one step.
    EXPECT_EQ(epoch.value(), 1);
}

TEST(EditorDocumentFontLoader, AFailedRegistrationIsRetriedWithTheFacesAlreadyRead)
{
    FakeFontSource source;
    EditorFontMetricsEpoch epoch(source.current());
    int reads = 0;
    int attempts = 0;
    EditorDocumentFontLoader loader([&] { ++reads; return fakeAssets(); },
                                    [&](const QString &, const EditorDocumentFontAssets &) {
                                        if (++attempts == 1)
                                            throw StateError(u"loader broke"_s);
                                    },
                                    epoch);
    try {
        loader.ensureLoaded();
        // FAIL returns from the test, so the checks after the catch run only when the load threw.
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"loader broke"_s);
    }
    EXPECT_EQ(epoch.value(), 0);
    EXPECT_FALSE(loader.isLoaded());
    loader.ensureLoaded();
    EXPECT_EQ(attempts, 2);
    // The faces read before the first registration failed are kept, so the second attempt only
    // registers.
    EXPECT_EQ(reads, 1);
    // This registrar announces nothing, so the step comes from the loader itself.
    EXPECT_EQ(epoch.value(), 1);
}

TEST(EditorDocumentFontLoader, AFailedReadFailsAgainWithoutReadingAgain)
{
    FakeFontSource source;
    EditorFontMetricsEpoch epoch(source.current());
    int reads = 0;
    // The return type must be spelled out: a body that only throws would be deduced as void.
    EditorDocumentFontLoader loader([&]() -> EditorDocumentFontAssets {
        ++reads;
        throw StateError(u"no faces"_s);
    }, [](const QString &, const EditorDocumentFontAssets &) {}, epoch);
    EXPECT_THROW(loader.ensureLoaded(), StateError);
    EXPECT_THROW(loader.ensureLoaded(), StateError);
    // The failed read is remembered, so asking for the assets directly throws as well.
    EXPECT_THROW(loader.assets(), StateError);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(epoch.value(), 0);
}

TEST(EditorDocumentFonts, TheProcessFamilyResolvesToTheNotoSansFacesItRead)
{
    ensureEditorDocumentFontsLoaded(); // already done by the test environment: no second advance
    const int epoch = editorDocumentFontMetricsEpoch();
    ensureEditorDocumentFontsLoaded();
    EXPECT_EQ(editorDocumentFontMetricsEpoch(), epoch);
    EXPECT_GE(epoch, 1);
    const EditorDocumentFontAssets &assets = loadEditorDocumentFontAssets();
    for (const QByteArray *face : {&assets.regular(), &assets.bold(), &assets.italic(), &assets.boldItalic()})
        EXPECT_GT(face->size(), 10000);
    for (const auto &[bold, italic] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        QFont font(editorDocumentFontFamily());
        font.setBold(bold);
        font.setItalic(italic);
        // QFontInfo describes the font Qt matched, not the one requested, so a fallback to another
        // family or style would show here.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), u"Noto Sans"_s);
        EXPECT_EQ(info.bold(), bold);
        EXPECT_EQ(info.italic(), italic);
    }
}

} // namespace
} // namespace orvel
