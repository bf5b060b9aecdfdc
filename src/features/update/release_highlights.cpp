/*
 * Supplies the version and the fixed Turkish texts shown as the news of a release. The version is
 * asked from the release highlights controller while the items are written out here, so a new
 * version number does not by itself bring new texts, and both have to be kept in step.
 */
#include "features/update/release_highlights.h"

#include "providers/shell/release_highlights_controller.h"

using namespace Qt::StringLiterals;

namespace orvel {

ReleaseHighlights ReleaseHighlights::current()
{
    // Each item is an icon, a title and a body, in that order. Where a body spans two literals,
    // the compiler joins them before `_s` applies, so the space at the end of the first is needed
    // to separate the words.
    return {
        .version = releaseHighlightsVersion(),
        .items = {
            {OrvelIcon::devices, u"Orvel Sync tüm cihazlarınızda"_s,
             u"Windows, Android, iPhone, iPad ve macOS arasında isteğe bağlı eşitleme artık Notlar’ı da kapsıyor. "
             "Ayarlar’daki Orvel Sync ile hesabınızı bağlayın."_s},
            {OrvelIcon::stickyNote, u"Notlar"_s,
             u"Notlarınızı klasörlerle düzenleyin, isterseniz bir kategoriye veya içerik fikrine bağlayın. Bağlı "
             "cihazlarınızda eşitlenir."_s},
            {OrvelIcon::editNote, u"İçerik üretimi editörü yenilendi"_s,
             u"Tablolara satır ve sütun ekleyin, listeleri ve başlıkları yazarken oluşturun (# , - , 1. , **kalın**). "
             "Tüm kısayollar için Ctrl+/ (Mac’te ⌘/)."_s},
            {OrvelIcon::restore, u"Yazdıklarınız daha güvende"_s,
             u"Otomatik kayıt, sürüm geçmişi ve beklenmedik kapanma sonrası kurtarma güçlendirildi; kurtarma "
             "kopyaları artık çok daha az yer kaplıyor."_s},
            {OrvelIcon::handshake, u"İş birlikleri ve üretim aşamaları"_s,
             u"İçerik üretiminde iş birliği kayıtlarını tutun, kendi üretim aşamalarınızı ve alanlarınızı "
             "tanımlayın."_s},
            {OrvelIcon::share, u"Belgede bul, değiştir ve dışa aktar"_s,
             u"Tüm sütunlarda arayın ve değiştirin; belgeyi Markdown, metin veya PDF olarak dışa aktarın."_s},
        },
    };
}

} // namespace orvel
