/*
 * Holds a fixed table of editor shortcuts and shows it in a scrolling dialog with one close
 * button. The dialog walks the groups in table order, giving each a heading and one row per
 * shortcut, and passes the stored keys through creatorEditorShortcutKeys before drawing them as a
 * key cap. The table is display data and is not connected to key handling, so it has to be edited
 * by hand when a binding changes.
 */
#include "features/shared/document/dialogs/creator_editor_shortcuts_dialog.h"

#include "features/shared/widgets/scrolling_dialog_frame.h"
#include "features/shared/document/text_styles.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kShortcutsContentWidth = 520;

QLabel *keyCap(const QString &keys, const QPalette &palette)
{
    auto *cap = new QLabel(keys);
    cap->setObjectName(u"creator-shortcut-keys"_s);
    // Plain text keeps Qt from guessing at rich text, so key strings made of markup characters
    // appear as typed.
    cap->setTextFormat(Qt::PlainText);
    QFont mono = smallBodyFont(cap->font());
    mono.setFamily(u"monospace"_s);
    // The hint lets Qt pick another fixed-width font where no family called "monospace" exists.
    mono.setStyleHint(QFont::Monospace);
    cap->setFont(mono);
    // The shade comes from the palette passed in, so it suits light and dark themes. It is written
    // into the style sheet as a fixed colour, so the palette at build time is the one that counts.
    const QColor shade = mixColors(palette.color(QPalette::Base), palette.color(QPalette::Text), 0.08);
    cap->setStyleSheet(u"QLabel { background: %1; border-radius: 6px; padding: 2px 8px; }"_s.arg(shade.name()));
    return cap;
}

// Builds all its rows in the constructor and keeps no state of its own afterwards.
class CreatorEditorShortcutsDialog : public QDialog {
public:
    CreatorEditorShortcutsDialog(QWidget *root, DialogPop<bool> pop) : QDialog(root)
    {
        setObjectName(u"creator-editor-shortcuts"_s);
        auto *content = new QWidget;
        auto *list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(6);
        for (const CreatorEditorShortcutGroup &group : creatorEditorShortcutGroups()) {
            auto *heading = new QLabel(group.title);
            heading->setObjectName(u"creator-shortcut-group"_s);
            heading->setFont(smallTitleFont(heading->font()));
            QPalette accent = heading->palette();
            accent.setColor(QPalette::WindowText, OrvelTheme::of(palette()).accentText());
            heading->setPalette(accent);
            // The count is read before the spacer is added, so the first heading sees an empty
            // layout and gets no gap, while later headings get 10 extra pixels above them.
            list->addSpacing(list->count() ? 10 : 0);
            list->addWidget(heading);
            for (const CreatorEditorShortcut &shortcut : group.shortcuts) {
                auto *row = new QWidget;
                row->setObjectName(u"creator-shortcut-row"_s);
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                auto *description = new QLabel(shortcut.description);
                description->setTextFormat(Qt::PlainText);
                description->setWordWrap(true);
                // Stretch 1 gives the description the spare width to wrap in, while the key cap
                // keeps its own size at the right edge.
                line->addWidget(description, 1);
                line->addWidget(keyCap(creatorEditorShortcutKeys(shortcut.keys), palette()), 0, Qt::AlignRight);
                list->addWidget(row);
            }
        }
        content->setFixedWidth(kShortcutsContentWidth);
        auto *close = new QPushButton(u"Kapat"_s);
        close->setObjectName(u"creator-editor-shortcuts-close"_s);
        styleTextDialogAction(*close);
        // The callback is captured by value because the constructor parameter is gone by the time
        // the button is clicked.
        connect(close, &QPushButton::clicked, this, [pop] { pop(true); });
        // The frame is fitted at 520 + 60 = 580, which leaves 60 beyond the fixed content width.
        ScrollingDialogFrame(this, u"Klavye kısayolları"_s, content, {close}).fit(root, kShortcutsContentWidth + 60);
    }
};

} // namespace

const QList<CreatorEditorShortcutGroup> &creatorEditorShortcutGroups()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Keys may also be prose or typed patterns, which pass through the key conversion
    // unchanged as long as they contain neither "Mod" nor "Heading".
    static const QList<CreatorEditorShortcutGroup> groups{
        {u"Metin biçimi"_s,
         {{u"Mod+B"_s, u"Kalın"_s},
          {u"Mod+I"_s, u"İtalik"_s},
          {u"Mod+U"_s, u"Altı çizili"_s},
          {u"Mod+Shift+X"_s, u"Üstü çizili"_s},
          {u"Mod+K"_s, u"Bağlantı, renk ve boyut"_s},
          {u"Mod+\\"_s, u"Biçimlendirmeyi temizle"_s}}},
        {u"Paragraf"_s,
         {{u"Heading+1 / 2 / 3"_s, u"Başlık 1 / 2 / 3"_s},
          {u"Aynı başlık kısayolu"_s, u"Normal metne dön"_s},
          {u"Mod+Shift+8"_s, u"Madde işaretli liste"_s},
          {u"Mod+Shift+7"_s, u"Numaralı liste"_s},
          {u"Mod+Enter"_s, u"Maddeyi tamamla / geri al"_s},
          {u"Tab / Shift+Tab"_s, u"Girintiyi artır / azalt"_s},
          {u"Alt+Shift+↑ / ↓"_s, u"Satırı yukarı / aşağı taşı"_s},
          {u"Shift+Enter"_s, u"Paragrafı bölmeden alt satır"_s}}},
        {u"Düzenleme"_s,
         {{u"Mod+Z"_s, u"Geri al"_s},
          {u"Mod+Y / Mod+Shift+Z"_s, u"Yinele"_s},
          {u"Mod+F"_s, u"Bul"_s},
          {u"Mod+H"_s, u"Bul ve değiştir"_s},
          {u"Mod+Shift+V"_s, u"Biçimsiz yapıştır"_s},
          {u"Mod+/"_s, u"Bu listeyi göster"_s}}},
        {u"Tablo"_s, {{u"Tab / Shift+Tab"_s, u"Sonraki / önceki hücre"_s}, {u"Son hücrede Tab"_s, u"Yeni satır ekle"_s}}},
        {u"Satır başında yazınca"_s,
         {{u"-  *  +"_s, u"Madde işaretli liste"_s},
          {u"1.  1)"_s, u"Numaralı liste"_s},
          {u"[ ]  - [ ]"_s, u"Madde"_s},
          {u"#  ##  ###"_s, u"Başlık 1 / 2 / 3"_s},
          {u">"_s, u"Alıntı"_s}}},
        {u"Metin içinde yazınca"_s,
         {{u"**metin**"_s, u"Kalın"_s},
          {u"*metin*  _metin_"_s, u"İtalik"_s},
          {u"~~metin~~"_s, u"Üstü çizili"_s},
          {u"[metin](https://…)"_s, u"Bağlantı"_s},
          {u"Hemen ardından Mod+Z"_s, u"Dönüşümü geri al"_s}}},
    };
    return groups;
}

QString creatorEditorShortcutKeys(const QString &stored)
{
    // QString::replace edits in place, hence the copy of the const input. Each occurrence is
    // replaced: "Mod+Y / Mod+Shift+Z" becomes "Ctrl+Y / Ctrl+Shift+Z", and "Heading+1 / 2 / 3"
    // becomes "Ctrl+Shift+1 / 2 / 3".
    return QString(stored).replace(u"Heading"_s, u"Ctrl+Shift"_s).replace(u"Mod"_s, u"Ctrl"_s);
}

QDialog *showCreatorEditorShortcuts(QWidget *context)
{
    return showOrvelDialog<bool>(
        context, [](QWidget *root, DialogPop<bool> pop) -> QDialog * { return new CreatorEditorShortcutsDialog(root, pop); },
        [](std::optional<bool>) {});
}

} // namespace orvel
