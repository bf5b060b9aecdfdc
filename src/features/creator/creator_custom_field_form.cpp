/*
 * Wraps the store's snapshot read so that a std::exception becomes a snack bar message instead of
 * reaching the dialog code.
 */
#include "features/creator/creator_custom_field_form.h"

#include "ui/widgets/snack_bar_overlay.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {

std::optional<CreatorCustomFieldSnapshot> loadCreatorCustomFieldForm(QWidget *context, CreatorCustomFieldStore &store,
                                                                     CreatorCustomFieldScope scope,
                                                                     std::optional<qint64> recordId)
{
    try {
        return store.loadRecordSnapshot(scope, recordId);
    } catch (const std::exception &) {
        SnackBarOverlay::of(context).showMessage(
            u"Kaydın özel alanları yüklenemedi. Listeyi yenileyip tekrar deneyin."_s, 4s);
        // Empty marks a failed read; whatever snapshot the store returns, even one without fields,
        // reaches the caller as a value.
        return std::nullopt;
    }
}

} // namespace orvel
