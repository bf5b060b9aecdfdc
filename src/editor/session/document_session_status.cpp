#include "editor/session/document_session_status.h"

#include "editor/session/document_editing_session.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString documentSessionStatusText(const DocumentEditingSession &session)
{
    if (session.hasConflict())
        return u"Dış değişiklik var · taslak korunuyor"_s;
    if (session.errorMessage())
        return u"Kaydedilemedi · yazdıklarınız korunuyor"_s;
    if (session.isSaving())
        return u"Kaydediliyor…"_s;
    if (session.hasUnsavedChanges())
        return u"Kaydedilecek…"_s;
    return u"Kaydedildi"_s;
}

} // namespace orvel
