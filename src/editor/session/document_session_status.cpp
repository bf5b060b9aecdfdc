/*
 * Reduces a session's state to one status line and two yes/no answers, asking the session afresh
 * on each call and storing nothing.
 */
#include "editor/session/document_session_status.h"

#include "editor/session/document_editing_session.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString documentSessionStatusText(const DocumentEditingSession &session)
{
    if (session.hasConflict())
        return u"Dış değişiklik var · taslak korunuyor"_s;
    // A refusal that no retry can pass names its reason, or the user could never tell why.
    if (const std::optional<QString> refusal = session.saveRefusal())
        return *refusal;
    // Tested before isSaving, so an error still reported while a save runs keeps the failure text
    // on screen.
    if (session.errorMessage())
        return u"Kaydedilemedi · yazdıklarınız korunuyor"_s;
    if (session.isSaving())
        return u"Kaydediliyor…"_s;
    if (session.hasUnsavedChanges())
        return u"Kaydedilecek…"_s;
    return u"Kaydedildi"_s;
}

bool documentSessionSaveFailed(const DocumentEditingSession &session)
{
    return !session.hasConflict() && (session.saveRefusal() || session.errorMessage());
}

bool documentSessionMayRetrySave(const DocumentEditingSession &session)
{
    // A refusal still counts as failed above, yet blocks the retry here even with an error
    // message.
    return session.errorMessage() && !session.saveRefusal();
}

} // namespace orvel
