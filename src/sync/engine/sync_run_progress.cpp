/*
 * Turns the phase of a sync run into a stage count and a Turkish status line. The phase alone
 * decides the count; the item counters only fill in the text.
 */
#include "sync/engine/sync_run_progress.h"

using namespace Qt::StringLiterals;

namespace orvel {

int SyncRunProgress::completedStages() const
{
    switch (phase) {
    case SyncRunPhase::preparing:
        return 0;
    case SyncRunPhase::pulling:
    // Pulling and restoring a snapshot share one stage, so five phases make four stages.
    case SyncRunPhase::restoringSnapshot:
        return 1;
    case SyncRunPhase::pushing:
        return 2;
    case SyncRunPhase::finalizing:
        return 3;
    }
    return 0;
}

QString SyncRunProgress::summary() const
{
    // The current stage counts as remaining: pushing shows 2, and finalizing still shows 1, never
    // 0.
    const QString rest = QString::number(remainingStages()) + u" aşama kaldı"_s;
    switch (phase) {
    case SyncRunPhase::preparing:
        return u"Eşitleme hazırlanıyor · "_s + rest;
    case SyncRunPhase::pulling:
        return u"Bulut kayıtları alınıyor · "_s + QString::number(pulledItems) + u" kayıt · "_s + rest;
    case SyncRunPhase::restoringSnapshot:
        return u"İlk veriler hazırlanıyor · "_s + QString::number(pulledItems) + u" kayıt · "_s + rest;
    case SyncRunPhase::pushing:
        return u"Yerel değişiklikler gönderiliyor · "_s + QString::number(pushedItems) + u" kayıt · "_s + rest;
    case SyncRunPhase::finalizing:
        return u"Son kontroller · "_s + QString::number(pushedItems) + u" gönderildi · "_s
               + QString::number(appliedItems) + u" alındı · "_s + rest;
    }
    return rest;
}

} // namespace orvel
