// The preview's view: zoom in and out on both axes around a point, pan, the whole
// again, and the limits that keep the picture on screen.

#include "app/params/preview_viewport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using params::PreviewViewport;
using params::ViewSpan;

PreviewViewport Whole() {
    PreviewViewport view;
    view.SetWhole({0, 1000}, {-100, 100});
    return view;
}

TEST(PreviewViewport, ZoomsAroundAPointThatKeepsItsPlace) {
    PreviewViewport view = Whole();
    EXPECT_TRUE(view.IsWhole());
    view.ZoomX(0.5, 250); // 250 stays a quarter from the left
    EXPECT_EQ(view.X(), (ViewSpan{125, 625}));
    view.ZoomY(0.5, 0);
    EXPECT_EQ(view.Y(), (ViewSpan{-50, 50}));
    view.ZoomX(2, 250); // and out again
    EXPECT_EQ(view.X(), (ViewSpan{0, 1000}));
    EXPECT_FALSE(view.IsWhole());
    view.Reset();
    EXPECT_TRUE(view.IsWhole());
}

TEST(PreviewViewport, PansByAPartOfWhatIsShownWithinTheLimits) {
    PreviewViewport view = Whole();
    view.ZoomX(0.1, 500); // 450 .. 550
    view.PanX(0.5);
    EXPECT_EQ(view.X(), (ViewSpan{500, 600}));
    view.PanX(100); // not past the end
    EXPECT_EQ(view.X(), (ViewSpan{900, 1000}));
    view.PanX(-100);
    EXPECT_EQ(view.X(), (ViewSpan{0, 100}));
    // The level may move up to a whole span beyond the picture, no further.
    view.PanY(100);
    EXPECT_EQ(view.Y(), (ViewSpan{100, 300}));
}

TEST(PreviewViewport, SpansStayWithinTheirLimits) {
    PreviewViewport view = Whole();
    for (int i = 0; i < 40; ++i) {
        view.ZoomX(0.5, 500);
        view.ZoomY(0.5, 0);
    }
    EXPECT_DOUBLE_EQ(view.X().Span(), PreviewViewport::kMinXSpan);
    EXPECT_DOUBLE_EQ(view.Y().Span(), PreviewViewport::kMinYSpan);
    for (int i = 0; i < 40; ++i) {
        view.ZoomX(2, 500);
        view.ZoomY(2, 0);
    }
    EXPECT_EQ(view.X(), (ViewSpan{0, 1000})); // time never beyond the picture
    EXPECT_DOUBLE_EQ(view.Y().Span(), 200 * PreviewViewport::kMaxYOut);
    // Nonsense changes nothing.
    const ViewSpan before = view.X();
    view.ZoomX(0, 1);
    view.ZoomX(-2, 1);
    view.PanX(std::numeric_limits<double>::infinity());
    EXPECT_EQ(view.X(), before);
}

TEST(PreviewViewport, AnotherWholeShowsItWholeTheSameKeepsTheView) {
    PreviewViewport view = Whole();
    view.ZoomX(0.5, 500);
    view.SetWhole({0, 1000}, {-100, 100}); // the same picture computed again
    EXPECT_EQ(view.X(), (ViewSpan{250, 750}));
    view.SetWhole({0, 2000}, {-100, 100});
    EXPECT_TRUE(view.IsWhole());
    EXPECT_EQ(view.X(), (ViewSpan{0, 2000}));
}

} // namespace
