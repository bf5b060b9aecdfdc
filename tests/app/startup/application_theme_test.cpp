/*
 * Checks the two themes' colours, how the application takes a theme on and fades to another, and
 * which fonts the interface and the editor really use. ApplicationTheme follows themeModeProvider
 * and sets the application's palette and style sheet, so its tests change state shared by the
 * whole process. The order in the tests that touch the application is KeepApplicationFont first,
 * then the toolkit, then widgets. Colours are read from the palette and also from the drawn panel,
 * since the one does not prove the other.
 */
#include "providers/provider_database.h"
#include "providers/shell/preference_providers.h"
#include "app/startup/startup_test_support.h"
#include "app/startup/toolkit_setup.h"
#include "data/settings/app_settings.h"
#include "editor/layout/editor_text_style.h"
#include "ui/theme/orvel_style.h"
#include "ui/theme/application_theme.h"
#include "ui/theme/interface_font.h"
#include "ui/widgets/widget_screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::waitUntil;

TEST(OrvelTheme, EachThemeIsBuiltFromItsColours)
{
    const struct {
        const OrvelTheme &theme;
        bool dark;
        QColor background, outline, text, muted, surface;
    } cases[] = {
        {OrvelTheme::light(), false, QColor(0xF5F6F8), QColor(0xDCE0E5), QColor(0x20242A), QColor(0x66707B), QColor(Qt::white)},
        {OrvelTheme::dark(), true, QColor(0x15171A), QColor(0x30343A), QColor(0xF1F2F3), QColor(0x9AA1AA), QColor(0x1D2024)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        EXPECT_EQ(c.theme.isDark(), c.dark);
        const QPalette palette = c.theme.palette();
        EXPECT_EQ(palette.color(QPalette::Window), c.background);
        EXPECT_EQ(palette.color(QPalette::WindowText), c.text);
        EXPECT_EQ(palette.color(QPalette::Text), c.text);
        EXPECT_EQ(palette.color(QPalette::Base), c.surface);
        EXPECT_EQ(palette.color(QPalette::PlaceholderText), c.muted);
        EXPECT_EQ(palette.color(QPalette::Mid), c.outline);
        EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), c.muted);
        EXPECT_EQ(palette.color(QPalette::Highlight), QColor(0xE6A34A));
        EXPECT_EQ(palette.color(QPalette::HighlightedText), QColor(0x21170B));
        // The roles the one style sheet takes its colours from.
        EXPECT_EQ(palette.color(QPalette::Dark), c.theme.colors().controlOutline) << "field frames";
        EXPECT_EQ(palette.color(QPalette::Shadow), c.muted) << "hovered frames, scroll bar thumbs";
        // The hover and focus tints are derived, not listed in the table: both mix the theme's own
        // surface with the accent, by 0.07 and 0.16, so a changed surface changes them too.
        EXPECT_EQ(palette.color(QPalette::Light), mixColors(c.surface, QColor(0xE6A34A), 0.07)) << "hover";
        EXPECT_EQ(palette.color(QPalette::Midlight), mixColors(c.surface, QColor(0xE6A34A), 0.16)) << "focus, press";
        EXPECT_EQ(palette.color(QPalette::Link), c.theme.accentText());
    }
    const QString sheet = OrvelTheme::styleSheet();
    // One sheet serves both themes because it names palette roles; if one of these is gone, some
    // part of the look no longer follows the palette.
    for (const char *role : {"base", "mid", "dark", "shadow", "light", "midlight", "link", "highlight"})
        EXPECT_TRUE(sheet.contains(u"palette(%1)"_s.arg(QLatin1String(role)))) << role;
    // A hex colour would bring a # with it. The check is on the bare character, so an id selector
    // such as #name in the sheet would fail it too.
    EXPECT_FALSE(sheet.contains(u'#')) << "no colour of either theme of its own";
}

// A few themed widgets to look at: a title, a field, a button.
std::unique_ptr<QWidget> samplePanel()
{
    // The caller holds the panel alone. The layout belongs to it, and the widgets added to the
    // layout become its children, so they go with it.
    auto panel = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(panel.get());
    column->addWidget(new QLabel(u"Bugün · Çalışma planı"_s));
    auto *field = new QLineEdit;
    field->setPlaceholderText(u"Görev ekle (ör. Raporu bitir #iş yarın)"_s);
    column->addWidget(field);
    column->addWidget(new QPushButton(u"Kaydet"_s));
    column->addStretch();
    panel->resize(420, 180);
    return panel;
}

// A switch puts the new theme in place at once and fades the window over to it: the old
// picture lies over the window and thins out within 200 ms, then goes.
TEST(ApplicationTheme, FollowsTheModeFadingToANewOneAndGivesTheOldThemeBackWhenItGoes)
{
    const testing::KeepApplicationFont font;
    prepareToolkit();
    // Taken before the theme exists, to compare with once the block below has ended and the
    // theme's destructor has run.
    const QColor before = QApplication::palette().color(QPalette::Window);
    testing::ProviderDatabase db;
    {
        const ApplicationTheme theme(db.container);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x15171A)) << "dark from the start";
        EXPECT_EQ(qApp->styleSheet(), OrvelTheme::styleSheet());
        testing::settle();
        const auto panel = samplePanel();
        panel->show();
        EXPECT_EQ(testing::backgroundColour(*panel), QColor(0x15171A));
        EXPECT_TRUE(testing::saveScreenshot(*panel, u"theme_dark"_s));

        QElapsedTimer fade;
        fade.start();
        db.container.controller(themeModeProvider)->setMode(ThemeMode::light);
        // Compared by address, so the test relies on light() giving the same object each time and
        // on theme() referring to that object, not to a copy.
        ASSERT_TRUE(waitUntil([&] { return &theme.theme() == &OrvelTheme::light(); }));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xF5F6F8)) << "in place at once";
        EXPECT_EQ(qApp->styleSheet(), OrvelTheme::styleSheet()) << "the one sheet stays";
        // A QPointer turns null when the widget is deleted, which is how the wait below learns
        // that the fade is over. A plain pointer would dangle.
        const QPointer<QWidget> cover = panel->findChild<QWidget *>(u"orvel-theme-cross-fade"_s);
        ASSERT_TRUE(cover) << "the old picture lies over the window";
        EXPECT_EQ(cover->geometry(), panel->rect());
        ASSERT_TRUE(waitUntil([&] { return !cover; }));
        // The clock started before the mode was set, so it covers the whole fade. The bound stays
        // under the 200 ms to leave some slack, yet fails if the cover is dropped at once.
        EXPECT_GE(fade.elapsed(), 150);
        EXPECT_EQ(testing::backgroundColour(*panel), QColor(0xF5F6F8));
        EXPECT_TRUE(testing::saveScreenshot(*panel, u"theme_light"_s));
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), before);
    EXPECT_EQ(qApp->styleSheet(), QString());
}

// The stored choice is read just after the program's first window is shown: a light theme is
// then the window's look from the start, not a fade from the default dark one.
TEST(ApplicationTheme, TheStoredThemeReadBeforeTheFirstFrameShowsWithoutAFade)
{
    const testing::KeepApplicationFont font;
    prepareToolkit();
    testing::ProviderDatabase db;
    // Written before the theme is built, so its first read of the setting finds light.
    writeAppSetting(db.files.database(), u"theme_mode"_s, u"light"_s);
    const ApplicationTheme theme(db.container);
    const auto panel = samplePanel();
    // Shown while the stored choice is still to come, to repeat the order of a program start.
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return &theme.theme() == &OrvelTheme::light(); }));
    // Looked for at once: a cover lives only about 200 ms, so after the wait for exposure its
    // absence would prove little.
    EXPECT_FALSE(panel->findChild<QWidget *>(u"orvel-theme-cross-fade"_s)) << "no dark picture over the window";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    EXPECT_EQ(testing::backgroundColour(*panel), QColor(0xF5F6F8));
}

TEST(InterfaceFont, TheNotoSansFacesOfTheSystemAreTheApplicationFont)
{
    const testing::KeepApplicationFont font;
    const InterfaceFontLoad load = loadInterfaceFont();
    EXPECT_TRUE(load.missing.isEmpty()) << "install fonts-noto-core and fonts-noto-color-emoji (scripts/deps.sh); "
                                        << "missing: " << load.missing.join(u", "_s).toStdString();
    ASSERT_EQ(load.loaded.size(), 5);
    EXPECT_EQ(QApplication::font().family(), u"Noto Sans"_s);
    EXPECT_EQ(QApplication::font().families(), (QStringList{u"Noto Sans"_s, u"Noto Color Emoji"_s}));
    for (const bool bold : {false, true})
        for (const bool italic : {false, true}) {
            QFont face = QApplication::font();
            face.setBold(bold);
            face.setItalic(italic);
            // QFontInfo tells which font was matched, whereas QFont repeats what was asked for, so
            // a substitute family shows up here.
            const QFontInfo info(face);
            SCOPED_TRACE(info.styleName().toStdString());
            EXPECT_EQ(info.family(), u"Noto Sans"_s);
            EXPECT_EQ(info.bold(), bold);
            EXPECT_EQ(info.italic(), italic);
        }
    // Turkish letters come from the face itself, not from a fallback.
    EXPECT_TRUE(QFontDatabase::families().contains(u"Noto Sans"_s));
    EXPECT_TRUE(QFontMetrics(QApplication::font()).inFont(u'ı') && QFontMetrics(QApplication::font()).inFont(u'ğ'));

    prepareToolkit();
    const auto *style = dynamic_cast<const OrvelStyle *>(QApplication::style());
    ASSERT_TRUE(style) << "the program's style";
    EXPECT_EQ(style->baseStyle()->name(), u"fusion"_s);
    EXPECT_EQ(QFontInfo(QLabel(u"Şükran"_s).font()).family(), u"Noto Sans"_s) << "widgets write with it";
}

// The colour emoji face, the editor's first fallback, has spaces and digits of its own: with the
// document family unregistered, every space and digit of the editors came from it, wider, and
// its line heights with them.
TEST(InterfaceFont, EditorsWriteSpacesAndDigitsInTheDocumentFaceOnceTheToolkitIsReady)
{
    const testing::KeepApplicationFont font;
    prepareToolkit();
    // Regular and bold italic, since one face could be found while the other falls back.
    for (const EditorTextStyle &style :
         {defaultEditorTextStyle(), defaultEditorTextStyle().mergedWith({.fontWeight = 700, .italic = true})}) {
        QTextLayout layout(u"Sütun 0, paragraf 12: çekim planı #3"_s, editorFontFor(style, 1.0));
        layout.beginLayout();
        // Wide enough to hold the whole text, since only one line is created and what did not fit
        // would have no glyphs to check.
        layout.createLine().setLineWidth(2000);
        layout.endLayout();
        // A glyph run has a single raw font, so text that falls back to another font comes out as
        // a run of its own and the loop meets it.
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun &run : runs)
            EXPECT_EQ(run.rawFont().familyName().toLower().toStdString(), "noto sans")
                << run.glyphIndexes().size() << " glyphs";
    }
}

} // namespace
} // namespace orvel
