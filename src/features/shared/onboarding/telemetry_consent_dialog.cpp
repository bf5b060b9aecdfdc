/*
 * Asks for consent to usage measurements with an icon, a heading, a scrolling text and two
 * buttons. The builder passed to showOrvelDialog makes the dialog; a click runs `_onChoice`, which
 * pops the dialog with true or false, and `onResult` then gets that value. The constructor adds up
 * the opening height itself, so the texts, fonts and margins have to be set before that sum is
 * made.
 */
#include "features/shared/onboarding/telemetry_consent_dialog.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The width the text wraps at and the width the heights are measured for. With a margin on both
// sides the dialog becomes 560 + 2 * 24 = 608 pixels wide.
constexpr int kTelemetryConsentDialogContentMaxWidth = 560;
constexpr int kTelemetryConsentDialogMargin = 24;
constexpr int kTelemetryConsentDialogIconSize = 28;
constexpr int kTelemetryConsentDialogTitlePixelSize = 20;
// An upper limit for the scroll area's minimum height; a shorter text lowers it further.
constexpr int kTelemetryConsentDialogMinScrollHeight = 160;
// The share of the screen's height the dialog may take before its content scrolls.
constexpr double kMaxScreenShare = 0.85;

// Each entry becomes a label of its own in consentContent, so a long one wraps by itself. The
// bullet is part of the text.
const QString kCollected[] = {
    u"• Rastgele uygulama kurulum kimliği"_s,
    u"• Cihaz modeli ve türü, işletim sistemi ve Orvel sürümü"_s,
    u"• Açılış, oturum ve ekran/özellik kullanım sayaçları"_s,
    u"• Açılış süresi ve ekran akıcılığı ölçümleri"_s,
    u"• İçerik içermeyen hata ve Sync sonuç sayaçları"_s,
};

// The label has no parent yet; the layout it is added to hands it to its widget. Word wrap makes
// its height depend on its width, which is why the constructor asks for heightForWidth.
QLabel *paragraph(const QString &text, const QString &objectName, bool bold = false)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// The text of the question, top to bottom, as wide as the dialog allows.
QWidget *consentContent()
{
    // Created without a parent: the scroll area takes ownership in setWidget.
    auto *content = new QWidget;
    content->setObjectName(u"telemetry-consent-content"_s);
    content->setMaximumWidth(kTelemetryConsentDialogContentMaxWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(paragraph(u"İzin verirseniz Orvel’i iyileştirmek, hangi özelliklerin faydalı olduğunu anlamak ve "
                                "teknik sorunları teşhis etmek için hesabınızla ilişkilendirilmeyen ölçümler toplarız."_s,
                                u"telemetry-consent-intro"_s));
    column->addSpacing(8);
    column->addWidget(paragraph(u"Toplananlar"_s, u"telemetry-consent-collected-heading"_s, true));
    for (const QString &line : kCollected)
        column->addWidget(paragraph(line, u"telemetry-consent-collected"_s));
    column->addSpacing(8);
    column->addWidget(paragraph(u"Toplanmayanlar"_s, u"telemetry-consent-excluded-heading"_s, true));
    column->addWidget(paragraph(u"Görev, rutin, kategori, not, arama, bütçe veya Creator içeriği; e-posta ve hesap "
                                "bilgileri; eşitlenen kayıtlar; konum, reklam kimliği, seri numarası, IMEI ve ham "
                                "hata metni telemetri verisine eklenmez."_s,
                                u"telemetry-consent-excluded"_s));
    column->addSpacing(8);
    column->addWidget(paragraph(u"Kurulum bazlı ayrıntılı günlük ölçümler en fazla 90 gün yurt dışındaki Orvel "
                                "sunucusunda tutulur. İzin vermemeniz Orvel’i sınırlamaz. İzninizi Ayarlar’dan "
                                "istediğiniz zaman geri çekebilirsiniz."_s,
                                u"telemetry-consent-retention"_s));
    // Takes up the spare height when the viewport is taller than the text, so the paragraphs stay
    // together at the top instead of spreading out.
    column->addStretch(1);
    return content;
}

} // namespace

// `onChoice` has to hold a callable, because a click invokes it directly. The two buttons start
// without a parent and become children of the dialog once their row joins its layout.
TelemetryConsentDialog::TelemetryConsentDialog(QWidget *root, std::function<void(bool)> onChoice)
    : QDialog(root), _onChoice(std::move(onChoice)), _deny(new QPushButton(u"İzin verme"_s)),
      _grant(new QPushButton(u"İzin ver"_s))
{
    const QString title = u"İsteğe bağlı kullanım ve performans verileri"_s;
    setObjectName(u"telemetry-consent-dialog"_s);
    setWindowTitle(title);

    auto *icon = new QLabel;
    icon->setObjectName(u"telemetry-consent-icon"_s);
    icon->setPixmap(orvelIconPixmap(OrvelIcon::insights, OrvelTheme::primary(), kTelemetryConsentDialogIconSize));
    icon->setAlignment(Qt::AlignCenter);
    auto *heading = new QLabel(title);
    heading->setObjectName(u"telemetry-consent-title"_s);
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    QFont large = heading->font();
    large.setPixelSize(kTelemetryConsentDialogTitlePixelSize);
    heading->setFont(large);

    QWidget *content = consentContent();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"telemetry-consent-scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, so the labels wrap again when a vertical
    // scroll bar takes some of it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);

    _deny->setObjectName(u"telemetry-consent-deny"_s);
    styleTextDialogAction(*_deny);
    _grant->setObjectName(u"telemetry-consent-grant"_s);
    styleFilledDialogAction(*_grant, true);
    // A click does not close the dialog by itself; closing is left to the callback, which
    // showTelemetryConsentDialog fills with the pop.
    connect(_deny, &QPushButton::clicked, this, [this] { _onChoice(false); });
    connect(_grant, &QPushButton::clicked, this, [this] { _onChoice(true); });
    QHBoxLayout *buttons = dialogActionRow({_deny, _grant});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kTelemetryConsentDialogMargin, kTelemetryConsentDialogMargin, kTelemetryConsentDialogMargin, 20);
    column->setSpacing(16);
    column->addWidget(icon);
    column->addWidget(heading);
    // The only row with a stretch factor: it gives way when the dialog is short, so the heading
    // and both buttons stay in view while the text scrolls.
    column->addWidget(scroll, 1);
    column->addLayout(buttons);

    // As wide as the content may be; as tall as the content needs while the screen allows it.
    const int width = kTelemetryConsentDialogContentMaxWidth + 2 * kTelemetryConsentDialogMargin;
    // Pins the width, so that the heading, and the text while no scroll bar shows, wrap at the 560
    // pixels the sum below measures with.
    setFixedWidth(width);
    // Added up by hand: the scroll area's own size hint knows nothing of the width its text wraps at.
    const int contentHeight = content->heightForWidth(kTelemetryConsentDialogContentMaxWidth);
    const QMargins margins = column->contentsMargins();
    // Four rows make three gaps: 3 * 16 of spacing plus margins of 24 and 20 add 92 pixels to the
    // heights of icon, heading, text and buttons. Another row in the column needs both its height
    // and one more gap here.
    const int natural = margins.top() + margins.bottom() + 3 * column->spacing() + icon->sizeHint().height()
                        + heading->heightForWidth(kTelemetryConsentDialogContentMaxWidth) + contentHeight + buttons->sizeHint().height();
    // A text 100 pixels high gets a minimum of 100, one of 400 pixels a minimum of 160, so a short
    // text does not force empty space.
    scroll->setMinimumHeight(std::min(contentHeight, kTelemetryConsentDialogMinScrollHeight));
    // Without a root the primary screen counts; without any screen the natural height is used
    // uncapped.
    const QScreen *screen = root ? root->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? int(screen->availableGeometry().height() * kMaxScreenShare) : natural;
    // The screen share caps the natural height, but the layout's minimum wins over both. On 1000
    // available pixels a natural height of 900 is cut to 850, and the text scrolls.
    resize(width, std::max(std::min(natural, available), minimumSizeHint().height()));
}

QDialog *showTelemetryConsentDialog(QWidget *context, std::function<void(std::optional<bool>)> onResult)
{
    // The dialog knows only a callback taking a bool; this lambda ties it to the pop, so the class
    // does not depend on how it is shown.
    const auto build = [](QWidget *root, DialogPop<bool> pop) {
        return new TelemetryConsentDialog(root, [pop](bool granted) { pop(granted); });
    };
    return showOrvelDialog<bool>(context, build, std::move(onResult), {.barrierDismissible = false});
}

} // namespace orvel
