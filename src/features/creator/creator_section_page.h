#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;

namespace orvel {

class FittedListView;

// A creator section page (İçerik Üretimi, Envanter): its parts stacked in one column inside a
// frameless vertical scroll area that fills the page, laid out again for every width.
class CreatorSectionPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The page's parts for `width`: margins, the grid's columns, compact or wide.
    virtual void arrange(int width) = 0;
};

// The scroll area of `page` with `parts` in one column (their spacing given, a stretch after
// them), filling the page.
QScrollArea *buildCreatorSectionScroll(QWidget &page, const QString &objectName, const std::vector<QWidget *> &parts,
                                       int spacing);

// The page's waiting state: a busy circle in the middle.
QWidget *creatorSectionLoading(const QString &objectName);
// The line that says why the page's records could not be read.
QLabel *creatorSectionFailure(const QString &objectName);

// Scrolls so that `row` of `list` stands `alignment` of the visible height below the top, once
// the rebuilt lists have their final places.
void scrollCreatorRowIntoView(QScrollArea &scroll, const FittedListView &list, int row, double alignment);

} // namespace orvel
