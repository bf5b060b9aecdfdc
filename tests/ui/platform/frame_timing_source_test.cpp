#include "ui/platform/frame_timing_source.h"

#include "providers/provider_test_support.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

// A label that takes `cost` of the test's clock each time it paints.
class CostlyLabel final : public QLabel {
public:
    CostlyLabel(std::chrono::microseconds &clock, std::chrono::microseconds cost) : _clock(clock), _cost(cost) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        _clock += _cost;
        QLabel::paintEvent(event);
    }

private:
    std::chrono::microseconds &_clock;
    std::chrono::microseconds _cost;
};

// The source is made for a widget before it is placed in a window, as a host is.
TEST(WindowFrameTimingSource, TimesTheRepaintsOfTheWindowItsWidgetIsShownIn)
{
    std::chrono::microseconds now{5'000'000};
    auto *member = new CostlyLabel(now, 45ms);
    WindowFrameTimingSource source(member, [&] { return now; }, 50ms);
    std::vector<FrameDurations> batches;
    const int observer = source.addObserver([&](const FrameDurations &batch) { batches.push_back(batch); });

    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(member);
    window.resize(300, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(testing::waitUntil([&] { return !batches.empty(); }));
    batches.clear();

    member->setText(u"Bir"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return !batches.empty(); }));
    QEvent nothingToDraw(QEvent::UpdateRequest); // not a frame: no widget paints
    QCoreApplication::sendEvent(&window, &nothingToDraw);
    member->setText(u"İki"_s);
    QCoreApplication::processEvents();
    member->setText(u"Üç"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return batches.size() >= 2; }));
    testing::settle();
    // Each repaint exactly as long as the label's paint took, none lost between batches.
    FrameDurations frames;
    for (const FrameDurations &batch : batches)
        frames.insert(frames.end(), batch.begin(), batch.end());
    EXPECT_EQ(frames, (FrameDurations{45ms, 45ms, 45ms}));

    source.removeObserver(observer);
    EXPECT_EQ(source.observerCount(), 0u);
}

} // namespace
} // namespace orvel
