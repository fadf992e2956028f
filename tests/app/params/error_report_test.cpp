// The error report: the exact text of a report, and what happens when the source
// name cannot be stored.

#include "app/params/error_report.h"
#include "app/params/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// When set, the next allocation fails once (see the replaced operator new below).
thread_local bool failNextAllocation = false;

} // namespace

// The replacement pair below allocates with malloc and frees with free; GCC cannot
// see that they belong together once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// The replaced global operator new clears failNextAllocation before throwing, so exactly one
// allocation fails and every later one, including gtest's own, succeeds. A request for zero bytes
// is raised to one because malloc(0) may return null, and that null would be taken as a failure
// here.
void* operator new(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Both the unsized and the sized delete are replaced and both call free, so every block from the
// malloc above is released with free whichever form the runtime picks.
void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using params::DialogAnswer;
using params::DialogIcon;
using params::DialogKind;
using params::ErrorReport;
using params::ScriptedDialogs;

// ended counts the calls to the callback given to ErrorReport. The pair in braces is the caption
// and text shown when the report cannot go on; SourceNameWithoutMemoryEndsTheProgram expects
// exactly "Ошибка" and "Неизвестная ошибка". The report member is declared after dialogs and ended
// so that both exist when it is built.
class ErrorReportTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    int ended = 0;
    ErrorReport report{dialogs, [this] { ++ended; }, {"Ошибка", "Неизвестная ошибка"}};
};

TEST_F(ErrorReportTest, ShowsMessageFileAndLine) {
    report.SetLocation(79, -8, "OptionsWindow");
    EXPECT_EQ(report.ShowError("Не могу загрузить драйвер", "Ошибка"), DialogAnswer::Ok);
    const auto shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, DialogKind::Warn);
    EXPECT_EQ(shown[0].icon, DialogIcon::Warning);
    EXPECT_EQ(shown[0].caption, "Ошибка");
    // The layout is message, " \n Файл: ", file, " \n Строка: ", line, with no newline at the end.
    EXPECT_EQ(shown[0].text, "Не могу загрузить драйвер \n Файл: OptionsWindow \n Строка: 79");
    EXPECT_EQ(report.Code(), -8);
    EXPECT_EQ(ended, 0);
}

// The loader's reason goes under the location, once.
TEST_F(ErrorReportTest, ADetailFollowsTheLocationOnce) {
    report.SetLocation(22, -8, "Gen");
    report.SetDetail("cannot load /x/libk.so: no such file");
    report.ShowError("Can't load a driver", "Error");
    // The detail is used up by the first ShowError, so this second call shows the location alone.
    report.ShowError("Can't load a driver", "Error");
    const auto shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Can't load a driver \n Файл: Gen \n Строка: 22\n"
                             "cannot load /x/libk.so: no such file");
    EXPECT_EQ(shown[1].text, "Can't load a driver \n Файл: Gen \n Строка: 22");
}

TEST_F(ErrorReportTest, LaterLocationReplacesTheEarlierOne) {
    report.SetLocation(1200, 48, "A rather long source unit name");
    // The second call replaces the line, the code and the file together; nothing from the first
    // call remains.
    report.SetLocation(-3, -3, "Gen");
    report.ShowError("Unknown error", "Error");
    EXPECT_EQ(dialogs.Shown().at(0).text, "Unknown error \n Файл: Gen \n Строка: -3");
    EXPECT_EQ(report.Code(), -3);
}

TEST_F(ErrorReportTest, WithoutLocationShowsAnEmptyFileAndLineZero) {
    // With no location set the file is empty, giving two spaces after "Файл:", and the line is 0;
    // the empty caption is accepted.
    report.ShowError("Error", "");
    EXPECT_EQ(dialogs.Shown().at(0).text, "Error \n Файл:  \n Строка: 0");
}

TEST_F(ErrorReportTest, SourceNameWithoutMemoryEndsTheProgram) {
    // long enough that the copy needs the heap
    const std::string name = "Extendedparamwindow and more text";
    // The flag is set right before SetLocation so that the failing allocation is the copy of name,
    // which is too long to fit in the string's inline buffer. It is cleared afterwards in case no
    // allocation consumed it.
    failNextAllocation = true;
    report.SetLocation(45, 45, name);
    failNextAllocation = false;
    const auto shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, DialogKind::Warn);
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_EQ(shown[0].text, "Неизвестная ошибка");
    // The callback ran once and SourceFile() stayed empty, so no part of the failed copy was kept.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(report.SourceFile(), "");
}

TEST(ScriptedDialogs, AnswersFromTheScriptAndRecords) {
    ScriptedDialogs dialogs;
    // The one scripted answer is used by the first Ask. The later unscripted asks answer Cancel
    // for YesNoCancel and No for YesNo, and UnscriptedAsks() counts them.
    dialogs.ScriptAnswer(DialogAnswer::Yes);
    EXPECT_EQ(
        dialogs.Ask("Write?", "Attention!", params::DialogButtons::YesNo, DialogIcon::Question),
        DialogAnswer::Yes);
    EXPECT_EQ(dialogs.Ask("Close?", "", params::DialogButtons::YesNoCancel, DialogIcon::None),
              DialogAnswer::Cancel);
    EXPECT_EQ(dialogs.Ask("Erase?", "", params::DialogButtons::YesNo, DialogIcon::None),
              DialogAnswer::No);
    EXPECT_EQ(dialogs.UnscriptedAsks(), 2);
    dialogs.ScriptOpenFile("/data/a.dat");
    EXPECT_EQ(dialogs.OpenFile("Open", "Dat (*.dat)", "dat"), "/data/a.dat");
    // Once the scripted path is used, the next OpenFile returns nullopt.
    EXPECT_EQ(dialogs.OpenFile("Open", "Dat (*.dat)", "dat"), std::nullopt);
    const auto shown = dialogs.Shown();
    // There are five records, three Asks and two OpenFiles, in call order. The OpenFile left
    // unanswered is recorded with Cancel.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1].text, "Close?");
    EXPECT_EQ(shown[1].answer, DialogAnswer::Cancel);
    EXPECT_EQ(shown[4].answer, DialogAnswer::Cancel);
}

} // namespace
