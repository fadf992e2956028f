// A message shown in Russian, said again in English from the text table: texts as
// they are, texts with values in their places, several on lines, values with units,
// the notices about the program's files; what no text matches stays.

#include "app/params/english_message.h"
#include "app/params/file_notices.h"
#include "resources/strings/text_table.h"

#include <gtest/gtest.h>

namespace {

class EnglishMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(russian.Load(TextTable::kRussian));
        ASSERT_TRUE(english.Load(TextTable::kEnglish));
    }
    std::string Translate(const std::string& text) const {
        const EnglishMessage translation([this](int id) { return russian.Text(id); },
                                         [this](int id) { return english.Text(id); }, 1599);
        return translation.Translate(text);
    }
    std::string Ru(int id) const { return russian.Text(id); }
    std::string En(int id) const { return english.Text(id); }

    TextTable russian;
    TextTable english;
};

TEST_F(EnglishMessageTest, TextsOfTheTableBecomeTheirEnglishTexts) {
    // As they are, with values, and several on lines with values in units.
    EXPECT_EQ(Translate(Ru(242)), En(242));
    EXPECT_EQ(Translate(FillText(Ru(277), {"3", "1"})), "Line 3, column 1: a number was expected.");
    EXPECT_EQ(Translate(FillText(Ru(291), {"1.00000 ГГц", "10.0000 МГц"})),
              "1.00000 GHz is above the maximum: 10.0000 MHz applied");
    EXPECT_EQ(Translate(Ru(205) + "\n" + FillText(Ru(280), {"12.0000 В", "10.0000 В"})),
              En(205) + "\nThe peak 12.0000 V is beyond the output's 10.0000 V.");
    EXPECT_EQ(
        Translate(FillText(Ru(276), {"Звук.wav", "File contains data in an unknown format."})),
        "Cannot read the sound file \"Звук.wav\": File contains data in an unknown format.");
    // The program's file notices, which are not texts of the table.
    EXPECT_EQ(
        Translate(params::FileNoticeText(params::FileNotice::StoreChanged, false,
                                         "/home/op/generator.sav")),
        params::FileNoticeText(params::FileNotice::StoreChanged, true, "/home/op/generator.sav"));
    // What matches nothing stays, and an English program changes nothing.
    EXPECT_EQ(Translate("no board: 42"), "no board: 42");
    const EnglishMessage same([this](int id) { return english.Text(id); },
                              [this](int id) { return english.Text(id); }, 1599);
    EXPECT_EQ(same.Translate(Ru(242)), Ru(242));
}

} // namespace
