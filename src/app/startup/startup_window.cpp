/*
 * Builds the start-up window and swaps its single page between a loading view and a failure view.
 * The constructor sets the look and an empty layout once; after that each show method builds a
 * fresh page and hands it to _setPage, which drops the page before it. Until one of them is called
 * the window has no content.
 */
#include "app/startup/startup_window.h"

#include "app/startup/main_window_size.h"
#include "features/shared/widgets/busy_circle.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The toolkit's own dark look: a near-black surface, light text, a lilac accent.
QPalette startupPalette()
{
    QPalette palette;
    const QColor surface(0x14, 0x12, 0x18);
    const QColor text(0xE6, 0xE0, 0xE9);
    // The three groups get the same colours, so the window does not change its look when it loses
    // focus or is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, surface);
        palette.setColor(group, QPalette::Base, surface);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Highlight, QColor(0xD0, 0xBC, 0xFF));
    }
    return palette;
}

// The label is made without a parent; the page whose layout it is added to becomes its owner.
QLabel *centredText(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

StartupWindow::StartupWindow()
{
    setObjectName(u"startup-window"_s);
    setWindowTitle(u"Orvel"_s);
    setPalette(startupPalette());
    setAutoFillBackground(true);
    resize(kMainWindowSize);
    setLayout(new QVBoxLayout);
    layout()->setContentsMargins(24, 24, 24, 24);
}

void StartupWindow::showLoading()
{
    auto *page = new QWidget;
    page->setObjectName(u"startup-loading"_s);
    auto *column = new QVBoxLayout(page);
    // This stretch and the one at the end share the spare height equally, which keeps the content
    // in the middle.
    column->addStretch();
    auto *indicator = new BusyCircle(40, 4);
    indicator->setObjectName(u"startup-loading-indicator"_s);
    column->addWidget(indicator, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(centredText(u"Orvel hazırlanıyor…"_s, u"startup-loading-text"_s));
    column->addStretch();
    _setPage(page);
}

void StartupWindow::showFailure()
{
    auto *page = new QWidget;
    page->setObjectName(u"startup-failure"_s);
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(centredText(u"Orvel verileri açılamadı. Uygulamayı yeniden başlatın."_s, u"startup-failure-text"_s));
    column->addStretch();
    _setPage(page);
}

void StartupWindow::_setPage(QWidget *page)
{
    // Deleting the old page also takes it out of the layout; on the first call the pointer is null
    // and nothing happens. The page goes at once, so a show method must not be called from a
    // handler of a widget inside it.
    delete _page;
    _page = page;
    // Adding the page to the layout makes the window its parent, so the last page is destroyed
    // with the window.
    layout()->addWidget(page);
}

} // namespace orvel
