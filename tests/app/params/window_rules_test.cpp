// Where secondary windows open: beside the main window, then beside each other so
// that none covers another, always wholly on the screen.

#include "app/params/window_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using params::FirstPlace;
using params::FramePoint;
using params::FrameRect;
using params::kWindowGap;
using params::OntoScreen;

const FrameRect kScreen{0, 0, 800, 600};

struct PlaceCase {
    const char* name;
    FrameRect main;
    int width;
    int height;
    std::vector<FrameRect> shown;
    FramePoint at;
};

class FirstPlaceRule : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FirstPlaceRule, FindsTheFirstFreePlaceOnTheScreen) {
    const PlaceCase& c = GetParam();
    const FramePoint at = FirstPlace(c.main, c.width, c.height, kScreen, c.shown);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FirstPlaceRule,
    ::testing::Values(
        PlaceCase{"RightOfTheMainWindow", {0, 0, 348, 300}, 200, 150, {}, {348 + kWindowGap, 0}},
        PlaceCase{"LeftWhenTheRightIsOffTheScreen",
                  {500, 100, 248, 300},
                  200,
                  150,
                  {},
                  {500 - kWindowGap - 200, 100}},
        PlaceCase{"BelowWhenNeitherSideHasRoom",
                  {100, 0, 600, 300},
                  300,
                  200,
                  {},
                  {100, 300 + kWindowGap}},
        PlaceCase{"AboveWhenNothingElse",
                  {100, 300, 600, 300},
                  300,
                  200,
                  {},
                  {100, 300 - kWindowGap - 200}},
        PlaceCase{"MovedUpOntoTheScreenAlongItsSide",
                  {0, 450, 348, 140},
                  200,
                  250,
                  {},
                  {348 + kWindowGap, 350}},
        // The place right of the main window is taken: right of the window there.
        PlaceCase{"BesideTheWindowThatTookItsPlace",
                  {0, 0, 300, 500},
                  150,
                  150,
                  {{308, 0, 150, 150}},
                  {466, 0}},
        PlaceCase{"BelowTheMainWindowBeforeBesideAnother",
                  {0, 0, 300, 300},
                  150,
                  150,
                  {{308, 0, 150, 150}},
                  {0, 308}},
        PlaceCase{"NeverOverAnotherShownWindow",
                  {0, 0, 300, 250},
                  200,
                  200,
                  {{308, 0, 200, 200}, {0, 258, 200, 200}},
                  {516, 0}},
        // No free place: right of the main window on the screen, a step per window.
        PlaceCase{
            "NowhereFreeRightOfItOnTheScreen", {100, 100, 600, 400}, 300, 200, {}, {500, 100}},
        PlaceCase{"NowhereFreeCascades",
                  {100, 100, 600, 400},
                  300,
                  200,
                  {{500, 100, 300, 200}},
                  {500, 124}},
        PlaceCase{"LargerThanTheScreenAtItsCorner", {0, 0, 348, 300}, 900, 700, {}, {0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

// Windows shown one after another beside a main window all find room where the
// screen has it, and none covers another.
TEST(FirstPlace, SevenWindowsShownInTurnNeverCoverEachOther) {
    const FrameRect screen{0, 0, 1920, 1080};
    const FrameRect main{0, 0, 350, 310};
    const std::vector<std::pair<int, int>> sizes = {{280, 200}, {420, 330}, {250, 150}, {420, 270},
                                                    {560, 420}, {300, 220}, {330, 260}};
    std::vector<FrameRect> shown;
    for (const auto& [width, height] : sizes) {
        const FramePoint at = FirstPlace(main, width, height, screen, shown);
        const FrameRect frame{at.x, at.y, width, height};
        EXPECT_TRUE(screen.Contains(frame)) << shown.size();
        EXPECT_FALSE(frame.Intersects(main)) << shown.size();
        for (const FrameRect& other : shown) {
            EXPECT_FALSE(frame.Intersects(other)) << shown.size();
        }
        shown.push_back(frame);
    }
}

TEST(OntoScreen, MovesTheLeastWayOntoTheScreen) {
    struct Case {
        FrameRect frame;
        FramePoint at;
    };
    const Case cases[] = {
        {{100, 100, 200, 100}, {100, 100}}, // on the screen: kept
        {{100, -20, 200, 100}, {100, 0}},   // a title bar above the screen
        {{-50, 300, 200, 100}, {0, 300}},
        {{700, 550, 200, 100}, {600, 500}},
        {{5000, 5000, 200, 100}, {600, 500}},
        {{-10, -10, 900, 700}, {0, 0}}, // larger than the screen
    };
    for (const Case& c : cases) {
        const FramePoint at = OntoScreen(c.frame, kScreen);
        EXPECT_EQ(at.x, c.at.x) << c.frame.x << "," << c.frame.y;
        EXPECT_EQ(at.y, c.at.y) << c.frame.x << "," << c.frame.y;
    }
}

} // namespace
