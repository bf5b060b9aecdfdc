#include "features/shared/document/creator_native_document_editor_fixture.h"

#include "features/shared/document/creator_editor_warmup.h"

#include <QPixmapCache>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::HostedEditorPage;
using testing::ideaTask;

QImage toolbarPicture(const HostedEditorPage &page)
{
    return page.editor->findChild<QWidget *>(u"creator-editor-toolbar"_s)->grab().toImage();
}

// The warm-up fills only the caches an editor draws from: one shown after it looks as one shown
// before it ran, and a warm-up whose owner went runs no further.
TEST(CreatorEditorWarmup, AnEditorShownAfterItLooksAsOneShownBeforeAndItEndsWithItsOwner)
{
    const QList<CreatorIdeaTask> tasks{ideaTask(1, u"Sütun 0, paragraf 12: çekim planı #3"_s)};
    QImage before;
    {
        HostedEditorPage page(tasks);
        before = toolbarPicture(page);
    }
    {
        QObject gone;
        warmCreatorEditorAhead(&gone);
    }
    QCoreApplication::sendPostedEvents();
    QPixmapCache::clear();
    {
        QObject owner;
        warmCreatorEditorAhead(&owner);
        // Each step posts the next behind it.
        for (int step = 0; step < 50; ++step)
            QCoreApplication::sendPostedEvents();
        HostedEditorPage page(tasks);
        EXPECT_EQ(toolbarPicture(page), before);
    }
}

} // namespace
} // namespace orvel
