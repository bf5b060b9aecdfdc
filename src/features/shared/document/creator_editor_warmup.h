#pragma once

class QObject;

namespace orvel {

// What the first document editor of a process would otherwise pay on its opening, done ahead
// in small steps: the document faces' regular, bold, italic and bold italic loaded, the common
// letters of a Turkish text shaped and drawn in each, and the formatting toolbar's icons drawn
// in the palette's ink. It fills only the caches Qt and the icons share, so nothing shows
// differently. Each step runs behind the repaints already asked for, so none holds a frame;
// nothing runs once `context` is gone. UI thread only.
void warmCreatorEditorAhead(QObject *context);

} // namespace orvel
