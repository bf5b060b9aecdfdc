/*
 * Opens the release highlights dialog over an exposed window and checks what it lists, how it ends
 * and how its layout gives way as the window gets lower. OpenHighlights does the opening and
 * counts the calls of the closing callback; the tests reach the dialog's parts by object name or
 * by exact label text. After a click or key press a test calls ended() first, which carries out
 * the pending deletion, and then expects a count of one.
 */
#include "ui/widgets/widget_screenshot.h"
#include "ui/theme/scoped_application_theme.h"
#include "features/update/release_highlights.h"
#include "features/update/release_highlights_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The dialog over a themed window of the given height.
struct OpenHighlights {
    // The window is exposed before the dialog opens over it, and the dialog before a test measures
    // it, because sizes and focus are settled only by showing. The callback captures this, so the
    // struct must stay where it was built.
    explicit OpenHighlights(int windowHeight)
    {
        window.resize(1000, windowHeight);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        dialog = showReleaseHighlights(&window, [this] { ++closed; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    QWidget *find(const QString &name) const { return dialog->findChild<QWidget *>(name); }
    // The whole text has to match, so "Notlar" finds the item's heading and not a sentence
    // containing the word. Without a match the result is null, which scrolls() turns into false.
    QLabel *label(const QString &text) const
    {
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text() == text)
                return label;
        return nullptr;
    }
    bool scrolls(const QWidget *widget) const
    {
        return widget && find(u"releaseHighlightsScrollView"_s)->isAncestorOf(widget);
    }
    // A dialog deleted with deleteLater() is still alive right after the click, so the deferred
    // deletes are delivered here and the QPointer turns null. A dialog that was merely hidden
    // would keep it set and fail the test.
    bool ended()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !dialog;
    }

    // Declared before the window, so the theme is in place when the widgets are built and outlives
    // them.
    const testing::ScopedApplicationTheme theme{OrvelTheme::dark()};
    QWidget window;
    QPointer<QDialog> dialog;
    int closed = 0;
};

TEST(ReleaseHighlightsDialog, ShowsTheSixHighlightsOfThisVersionAndEitherButtonOnlyCloses)
{
    const QStringList items = {
        u"Orvel Sync tüm cihazlarınızda. Windows, Android, iPhone, iPad ve macOS arasında isteğe bağlı eşitleme artık "
        "Notlar’ı da kapsıyor. Ayarlar’daki Orvel Sync ile hesabınızı bağlayın."_s,
        u"Notlar. Notlarınızı klasörlerle düzenleyin, isterseniz bir kategoriye veya içerik fikrine bağlayın. Bağlı "
        "cihazlarınızda eşitlenir."_s,
        u"İçerik üretimi editörü yenilendi. Tablolara satır ve sütun ekleyin, listeleri ve başlıkları yazarken "
        "oluşturun (# , - , 1. , **kalın**). Tüm kısayollar için Ctrl+/ (Mac’te ⌘/)."_s,
        u"Yazdıklarınız daha güvende. Otomatik kayıt, sürüm geçmişi ve beklenmedik kapanma sonrası kurtarma "
        "güçlendirildi; kurtarma kopyaları artık çok daha az yer kaplıyor."_s,
        u"İş birlikleri ve üretim aşamaları. İçerik üretiminde iş birliği kayıtlarını tutun, kendi üretim aşamalarınızı "
        "ve alanlarınızı tanımlayın."_s,
        u"Belgede bul, değiştir ve dışa aktar. Tüm sütunlarda arayın ve değiştirin; belgeyi Markdown, metin veya PDF "
        "olarak dışa aktarın."_s,
    };
    EXPECT_EQ(ReleaseHighlights::current().version, u"0.4.0+26"_s);

    for (const QString &button : {u"releaseHighlightsDone"_s, u"releaseHighlightsSkip"_s}) {
        SCOPED_TRACE(button.toStdString());
        OpenHighlights open(800);
        ASSERT_TRUE(open.dialog);
        EXPECT_EQ(open.dialog->objectName(), u"releaseHighlightsDialog"_s);
        EXPECT_TRUE(open.find(u"releaseHighlightsDialogContent"_s));
        EXPECT_TRUE(open.label(u"Bu sürümde neler yeni?"_s));
        EXPECT_TRUE(open.label(u"Orvel v0.4.0+26"_s));
        QStringList shown;
        // The accessible name carries heading and body in one string. Comparing the whole list
        // checks the number and order of the items as well as their words.
        for (const QWidget *item : open.dialog->findChildren<QWidget *>(u"releaseHighlightsItem"_s))
            shown << item->accessibleName();
        EXPECT_EQ(shown, items);
        EXPECT_EQ(open.find(u"releaseHighlightsSkip"_s)->property("text").toString(), u"Atla"_s);
        EXPECT_EQ(open.find(u"releaseHighlightsDone"_s)->property("text").toString(), u"Anladım"_s);
        if (button == u"releaseHighlightsDone"_s) {
            EXPECT_TRUE(testing::saveScreenshot(*open.dialog, u"release_highlights"_s));
        }

        QTest::mouseClick(static_cast<QPushButton *>(open.find(button)), Qt::LeftButton);
        EXPECT_TRUE(open.ended());
        // Exactly one: the click and the deletion that follows must not report the end twice.
        EXPECT_EQ(open.closed, 1);
    }
}

// Nothing in it needs an answer: Escape ends it as "Atla" does, and Return presses "Anladım",
// which has the focus when it opens.
TEST(ReleaseHighlightsDialog, EscapeAndReturnEndItAsItsButtonsDo)
{
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
        OpenHighlights open(800);
        ASSERT_TRUE(open.dialog);
        EXPECT_EQ(open.dialog->focusWidget(), open.find(u"releaseHighlightsDone"_s));
        QTest::keyClick(open.dialog->focusWidget(), key);
        EXPECT_TRUE(open.ended());
        EXPECT_EQ(open.closed, 1);
    }
}

TEST(ReleaseHighlightsDialog, AtMost640HighAndBelow360OneScrollingList)
{
    // 360 and 359 stand on the two sides of the limit, so an off-by-one there fails. 900 tests the
    // cap of 640, and 500 a dialog held by its window instead.
    const struct {
        int windowHeight;
        bool oneList;
    } cases[] = {{900, false}, {640, false}, {500, false}, {360, false}, {359, true}, {280, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windowHeight);
        OpenHighlights open(c.windowHeight);
        ASSERT_TRUE(open.dialog);
        EXPECT_LE(open.dialog->height(), std::min(c.windowHeight, 640));
        QLabel *title = open.label(u"Bu sürümde neler yeni?"_s);
        QWidget *done = open.find(u"releaseHighlightsDone"_s);
        EXPECT_TRUE(open.scrolls(open.label(u"Notlar"_s))) << "the items always scroll";
        EXPECT_EQ(open.scrolls(title), c.oneList);
        EXPECT_EQ(open.scrolls(done), c.oneList);
        // Whatever scrolls, the header's title and the actions stay reachable.
        auto *scroll = static_cast<QScrollArea *>(open.find(u"releaseHighlightsScrollView"_s));
        if (!c.oneList) {
            EXPECT_TRUE(title->isVisible() && done->isVisible());
            // isVisible() stays true for a clipped widget, so the button's bottom edge is also
            // mapped into the dialog and must not lie below its end.
            EXPECT_LE(done->mapTo(open.dialog, QPoint(0, done->height())).y(), open.dialog->height());
        } else {
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "too little room: the one list scrolls";
            if (c.windowHeight == 280) {
                EXPECT_TRUE(testing::saveScreenshot(*open.dialog, u"release_highlights_short_window"_s));
            }
        }
    }
}

} // namespace
} // namespace orvel
