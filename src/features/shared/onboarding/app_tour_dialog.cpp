/*
 * Presents a three-page introduction in a dialog and reports how it ended. showOrvelAppTour()
 * records the start, passes showOrvelDialog a factory for the dialog and records completion or
 * skipping when the result comes back. The dialog builds its widgets once, and _showPage() refills
 * them for each page, adapts the buttons and starts the fade. Texts wrap to different heights, so
 * _fitHeight() has to follow a page change and runs once more on show. The result travels through
 * _pop: true from the last page's button, false from skipping.
 */
#include "features/shared/onboarding/app_tour_dialog.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "application/common/telemetry_reporter.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The width without margins: with 24 on both sides the dialog is at most 528 wide.
constexpr int kAppTourDialogContentMaxWidth = 480;
constexpr int kAppTourDialogMargin = 24;
constexpr int kBottomMargin = 20;
constexpr int kActionsGap = 20;
// The least height of the scrolling page, however short the window.
constexpr int kAppTourDialogMinScrollHeight = 120;
constexpr int kAppTourDialogIconSize = 38;
constexpr int kBulletIconSize = 18;
constexpr int kFadeMilliseconds = 180;
constexpr int kDotHeight = 7;
constexpr int kCurrentDotWidth = 20;

// The bullets are copied by index into the dialog's labels, so their number must match the size of
// _bullets.
struct TourPage {
    OrvelIcon icon;
    QString title;
    QString body;
    std::array<QString, 3> bullets;
};

// The first two pages are fixed; the third explains syncing when it is enabled and local storage
// otherwise. The number of pages stays three either way, which the fixed row of dots relies on.
std::array<TourPage, 3> tourPages(bool syncEnabled)
{
    const TourPage today{OrvelIcon::today,
                         u"Gününüzü tek yerde yönetin"_s,
                         u"Bugün ekranı, yapılması gereken görevleri ve rutinleri önünüze getirir."_s,
                         {u"Görev ve rutinleri ayrı ayrı görün"_s, u"Geciken işleri gözden kaçırmayın"_s,
                          u"Bugünün odağını seçin"_s}};
    const TourPage timer{OrvelIcon::timer,
                         u"Çalışma sürenizi ölçün"_s,
                         u"Bir görev, rutin, kategori veya içerik için kronometre başlatın; Orvel süreyi ilgili "
                         "hedefte toplar."_s,
                         {u"Kronometre uygulama boyunca görünür kalır"_s,
                          u"Çalışan kaydı durdurmadan düzenleyebilirsiniz"_s,
                          u"Odak ekranında ilerlemenizi inceleyebilirsiniz"_s}};
    const TourPage sync{OrvelIcon::cloudDone,
                        u"Cihaz değiştirince kaldığınız yerden devam edin"_s,
                        u"Orvel Sync isteğe bağlıdır. Görev, rutin ve çalışma kayıtlarınızı desteklenen "
                        "cihazlarınızda sürdürebilirsiniz; çevrimdışı değişiklikler bağlantı gelince eşitlenir."_s,
                        {u"Üstteki bulut simgesi Sync durumunu gösterir"_s,
                         u"Bekleyen değişiklikler bağlantı gelince devam eder"_s,
                         u"Bulut simgesinden istediğiniz an elle eşitleyebilirsiniz"_s}};
    const TourPage local{OrvelIcon::lock,
                         u"Verileriniz önce bu cihazda"_s,
                         u"Orvel hesap açmadan çalışır. Kayıtlarınız yerel SQLite veritabanında tutulur."_s,
                         {u"Ayarlar’dan yedek dosyası oluşturabilirsiniz"_s,
                          u"Yedeğinizi daha sonra geri yükleyebilirsiniz"_s,
                          u"Orvel Creator görünümünü istediğiniz zaman açabilirsiniz"_s}};
    return {today, timer, syncEnabled ? sync : local};
}

// Word wrapping makes the label's height depend on its width, which is why _fitHeight() measures
// the page for a given width. The label has no parent until a layout takes it in.
QLabel *wrappedLabel(const QString &objectName, Qt::Alignment alignment)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

// A page dot: a pill with fully rounded ends.
class PageDot final : public QWidget {
public:
    void setCurrent(bool current)
    {
        _current = current;
        // The current dot is 20 by 7, the others 7 by 7; the row's layout moves the neighbours
        // accordingly.
        setFixedSize(current ? kCurrentDotWidth : kDotHeight, kDotHeight);
        // The colour changes too, so a repaint is asked for explicitly.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_current ? OrvelTheme::primary() : palette().color(QPalette::Mid));
        // The radius is half the height, 3.5, so a dot of 7 by 7 comes out as a circle.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    bool _current = false;
};

// One page at a time: the page's icon and title, its body, bullets and dots, and the
// actions that skip, go back, go on or finish.
class AppTourDialog final : public QDialog {
public:
    // Builds every widget before the first _showPage(), which writes to nearly all of them and
    // would otherwise meet unset pointers.
    AppTourDialog(QWidget *root, bool syncEnabled, DialogPop<bool> pop)
        : QDialog(root), _pages(tourPages(syncEnabled)), _pop(std::move(pop))
    {
        setObjectName(u"orvel-app-tour"_s);
        // The dialog never gets wider than the root: a root of 400 gives 400 rather than 528.
        const int width = std::min(kAppTourDialogContentMaxWidth + 2 * kAppTourDialogMargin, root->width());

        _icon = new QLabel;
        _icon->setObjectName(u"app-tour-icon"_s);
        _icon->setAlignment(Qt::AlignCenter);
        _title = wrappedLabel(u"app-tour-title"_s, Qt::AlignHCenter);
        QFont heading = _title->font();
        heading.setPixelSize(22);
        heading.setWeight(QFont::DemiBold);
        _title->setFont(heading);

        // The part that fades in when the page changes.
        _content = new QWidget;
        _content->setMaximumWidth(kAppTourDialogContentMaxWidth);
        auto *content = new QVBoxLayout(_content);
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(0);
        _body = wrappedLabel(u"app-tour-body"_s, Qt::AlignHCenter);
        content->addWidget(_body);
        content->addSpacing(18);
        const QPixmap check = orvelIconPixmap(OrvelIcon::check, OrvelTheme::primary(), kBulletIconSize);
        for (int i = 0; i < int(_bullets.size()); ++i) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            auto *mark = new QLabel;
            mark->setPixmap(check);
            row->addWidget(mark, 0, Qt::AlignTop);
            _bullets[i] = wrappedLabel(u"app-tour-bullet-%1"_s.arg(i), Qt::AlignLeft | Qt::AlignTop);
            row->addWidget(_bullets[i], 1);
            content->addLayout(row);
            content->addSpacing(9);
        }
        content->addSpacing(8);
        auto *dots = new QHBoxLayout;
        dots->setSpacing(0);
        // The equal stretches on both sides keep the dots centred, also when the wide one moves.
        dots->addStretch(1);
        for (int i = 0; i < int(_dots.size()); ++i) {
            _dots[i] = new PageDot;
            _dots[i]->setObjectName(u"app-tour-dot-%1"_s.arg(i));
            // Three pixels on either side make a gap of six between neighbouring dots.
            dots->addSpacing(3);
            dots->addWidget(_dots[i]);
            dots->addSpacing(3);
        }
        dots->addStretch(1);
        content->addLayout(dots);

        auto *page = new QWidget;
        auto *pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        pageColumn->setSpacing(16);
        pageColumn->addWidget(_icon);
        pageColumn->addWidget(_title);
        pageColumn->addWidget(_content);
        _scroll = new QScrollArea;
        _scroll->setObjectName(u"app-tour-scroll"_s);
        _scroll->setFrameShape(QFrame::NoFrame);
        // The page takes the viewport's width, so its labels wrap instead of reaching sideways,
        // where no scroll bar is offered.
        _scroll->setWidgetResizable(true);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _scroll->setWidget(page);

        auto *skip = new QPushButton(u"Atla"_s);
        skip->setObjectName(u"app-tour-skip"_s);
        styleTextDialogAction(*skip);
        connect(skip, &QPushButton::clicked, this, [this] { _pop(false); });
        // Escape skips as "Atla" does; only the window's close is held off.
        connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
                [this] { _pop(false); });
        _back = new QPushButton(u"Geri"_s);
        _back->setObjectName(u"app-tour-back"_s);
        styleTextDialogAction(*_back);
        // The button is hidden on the first page, so the index does not drop below 0 here.
        connect(_back, &QPushButton::clicked, this, [this] { _showPage(_index - 1); });
        _next = new QPushButton;
        _next->setObjectName(u"app-tour-next"_s);
        styleFilledDialogAction(*_next, true);
        connect(_next, &QPushButton::clicked, this, [this] {
            // With three pages, index 1 leads on to 2; at index 2 the test 3 < 3 fails and the
            // tour ends as completed.
            if (_index + 1 < int(_pages.size()))
                _showPage(_index + 1);
            else
                _pop(true);
        });
        QHBoxLayout *actions = dialogActionRow({skip, _back, _next});

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kAppTourDialogMargin, kAppTourDialogMargin, kAppTourDialogMargin, kBottomMargin);
        column->setSpacing(kActionsGap);
        column->addWidget(_scroll, 1);
        column->addLayout(actions);
        setFixedWidth(width);
        // What the root's height leaves for the page after margins, gap and buttons. With a button
        // row of 36, a root of 600 leaves 500, while a root of 200 would leave 100 and is raised
        // to 120. It is worked out once, so a later resize of the root does not change it.
        _maxScrollHeight = std::max(
            root->height() - kAppTourDialogMargin - kBottomMargin - kActionsGap - actions->sizeHint().height(), kAppTourDialogMinScrollHeight);
        // The dialog is not visible yet, so this fills in the texts and leaves the measuring to
        // showEvent().
        _showPage(0);
    }

protected:
    // Measured again once polished with the window's font, before the dialog is centred.
    void showEvent(QShowEvent *event) override
    {
        _fitHeight();
        QDialog::showEvent(event);
    }

private:
    // The index must lie within _pages, as it is not checked here; the constructor and the two
    // buttons keep to that.
    void _showPage(int index)
    {
        const bool changed = _index >= 0 && index != _index; // the first page shows without a fade
        _index = index;
        // The reference points into _pages, which keeps its contents for the life of the dialog.
        const TourPage &page = _pages[_index];
        _icon->setPixmap(orvelIconPixmap(page.icon, OrvelTheme::primary(), kAppTourDialogIconSize));
        _title->setText(page.title);
        setWindowTitle(page.title);
        _body->setText(page.body);
        for (int i = 0; i < int(_bullets.size()); ++i)
            _bullets[i]->setText(page.bullets[i]);
        for (int i = 0; i < int(_dots.size()); ++i)
            _dots[i]->setCurrent(i == _index);
        // Hiding the button takes it out of the row on the first page.
        _back->setVisible(_index > 0);
        const bool last = _index + 1 == int(_pages.size());
        _next->setText(last ? u"Orvel’i kullan"_s : u"İleri"_s);
        if (changed)
            _fadeIn();
        // Before the first show the final font may not be in place, so measuring then would be too
        // early.
        if (isVisible())
            _fitHeight();
    }

    // The whole page when the window has room for it, scrolling otherwise.
    void _fitHeight()
    {
        // The layouts would hear of the new texts only at the next turn: measured afresh now.
        QWidget *page = _scroll->widget();
        // Nested layouts keep their own cached sizes, so each one is invalidated, not just the
        // outermost.
        for (QLayout *layout : page->findChildren<QLayout *>())
            layout->invalidate();
        _content->updateGeometry();
        // The scroll area lies inside the side margins, so a dialog of 528 measures the page at
        // 480.
        const int pageHeight = page->heightForWidth(width() - 2 * kAppTourDialogMargin);
        // A page of 420 with a limit of 500 is shown whole at 420; one of 560 gets 500 and
        // scrolls.
        _scroll->setFixedHeight(std::min(pageHeight, _maxScrollHeight));
        // The width is fixed, so only the height follows the new page, growing or shrinking.
        adjustSize();
    }

    // Fades _content from invisible to opaque. The animation is a child of the effect and the
    // effect belongs to the widget, so replacing the effect ends both together.
    void _fadeIn()
    {
        // A new effect replaces (and deletes) the one of a fade still running, with its animation.
        auto *effect = new QGraphicsOpacityEffect(_content);
        // Starts invisible before it is attached, so the new texts do not flash at full strength.
        effect->setOpacity(0);
        _content->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(kFadeMilliseconds);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Dropped at the next turn: the animation must not be deleted while it reports its end.
        connect(
            fade, &QAbstractAnimation::finished, _content,
            [content = _content, done = QPointer(effect)] {
                // This runs later, when another page change may already have installed a new
                // effect. The QPointer is then null or differs from the current effect, and the
                // newer fade is left alone. Otherwise removing the effect deletes it along with
                // its animation, and the content is drawn directly again.
                if (done && content->graphicsEffect() == done)
                    content->setGraphicsEffect(nullptr);
            },
            Qt::QueuedConnection);
        fade->start();
    }

    std::array<TourPage, 3> _pages;
    DialogPop<bool> _pop;
    // The value -1 means that no page has been shown, which lets _showPage() tell the first page
    // from a change.
    int _index = -1;
    // Upper limit for the scroll area's height, set in the constructor before the first measuring.
    int _maxScrollHeight = 0;
    QLabel *_icon;
    QLabel *_title;
    QWidget *_content;
    QLabel *_body;
    std::array<QLabel *, 3> _bullets{};
    std::array<PageDot *, 3> _dots{};
    QScrollArea *_scroll;
    QPushButton *_back;
    QPushButton *_next;
};

} // namespace

// Opens the tour and returns its dialog. The finished callback may be empty; when given, it runs
// after skipping as well as after completion, without telling which it was.
QDialog *showOrvelAppTour(QWidget *context, bool syncEnabled, std::function<void()> finished)
{
    TelemetryReporter::recordEvent(u"tour_started"_s);
    return showOrvelDialog<bool>(
        context,
        [syncEnabled](QWidget *root, DialogPop<bool> pop) { return new AppTourDialog(root, syncEnabled, std::move(pop)); },
        [finished = std::move(finished)](std::optional<bool> completed) {
            // A dialog that closes without a result counts as skipped, just like an explicit
            // false.
            TelemetryReporter::recordEvent(completed.value_or(false) ? u"tour_completed"_s : u"tour_skipped"_s);
            if (finished)
                finished();
        },
        {.barrierDismissible = false});
}

} // namespace orvel
