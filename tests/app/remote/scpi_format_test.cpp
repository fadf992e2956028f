// Numbers in replies and in parameters are the same in every locale, and replies
// read back as the same double.

#include "app/remote/scpi/ascii_text.h"
#include "app/remote/scpi/number_format.h"
#include "app/remote/scpi/reply.h"
#include "tests/app/remote/scpi_fakes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <random>
#include <string>

namespace {

TEST(ScpiFormat, Nr3Examples) {
    const std::pair<double, const char*> cases[] = {
        {1000, "1.0E+03"},
        {0.1, "1.0E-01"},
        {-2.5e-7, "-2.5E-07"},
        {0, "0.0E+00"},
        {1e100, "1.0E+100"},
        {123456789.125, "1.23456789125E+08"},
        {std::numeric_limits<double>::infinity(), "9.9E+37"},
        {-std::numeric_limits<double>::infinity(), "-9.9E+37"},
        {std::numeric_limits<double>::quiet_NaN(), "9.91E+37"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(scpi::FormatNr3(value), text) << value;
    }
    EXPECT_EQ(scpi::FormatNr1(-12), "-12");
}

TEST(ScpiFormat, Nr3ReadsBackAsTheSameDouble) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> exponent(-300, 300);
    for (int i = 0; i < 10000; ++i) {
        const double value = std::pow(10.0, exponent(random)) * ((i % 2) != 0 ? -1 : 1);
        const std::string text = scpi::FormatNr3(value);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(back, value) << text;
    }
}

// A locale whose decimal point is a comma, when the system has one.
const char* CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            return name;
        }
    }
    return nullptr;
}

TEST(ScpiFormat, RepliesAndParametersIgnoreTheLocale) {
    const char* name = CommaLocale();
    if (name == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    std::locale::global(std::locale(name));
    scpi_test::FakeInstrument instrument;
    scpi::Status status;
    scpi_test::Client client(instrument, status);
    const std::string reply = client.Send("FREQ 1.5 KHZ;FREQ?\n");
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(reply, "1.5E+03\n");
    EXPECT_EQ(status.ErrorCount(), 0u);
}

TEST(ScpiFormat, ReplyElementsKeepTheirFields) {
    scpi::Reply reply;
    reply.Text("Maker, Inc.;\nX");
    reply.String("a\"b\tc");
    reply.Boolean(true);
    reply.Integer(-3);
    reply.Number(0.5);
    EXPECT_EQ(reply.Data(), "Maker  Inc.  X,\"a\"\"b c\",1,-3,5.0E-01");
    EXPECT_TRUE(reply.Errors().empty());

    scpi::Reply option(&scpi::EntryOf(scpi::CommandId::Function));
    option.Option(5);
    EXPECT_EQ(option.Data(), "NRAM");
    option.Option(99); // beyond the options: an error, not a made-up answer
    EXPECT_EQ(option.Data(), "NRAM");
    ASSERT_EQ(option.Errors().size(), 1u);
    EXPECT_EQ(option.Errors()[0].code, scpi::error::Execution);
}

} // namespace

namespace {

// Texts for a client are printable ASCII whatever they were made of: Cyrillic by its
// transliteration, the program's signs by their ASCII forms, anything else "?", and
// never more than asked for. Error entries go through the same rule when queued.
TEST(ScpiFormat, TextsForAClientArePrintableAscii) {
    struct Case {
        std::string text;
        std::string ascii;
    };
    const Case cases[] = {
        {"Plain text.", "Plain text."},
        {"Щука, Ёж, Юла, ЭХО", "Shchuka, Yozh, Yula, EKhO"},
        {"1.00000 кГц", "1.00000 kGts"},
        {"25.0 µs, 10 Ω, 90°, ±1", "25.0 us, 10 Ohm, 90deg, +/-1"},
        {"«a» — b…", "\"a\" - b..."},
        {"tab\tline\nend", "tab line end"},
        {std::string("nul\0end", 7), "nul end"},
        {"\xff\xfe bad \xc3", "?? bad ?"},
        {"\xe2\x82\xac euro", "? euro"},
        {"\xc0\xaf overlong", "?? overlong"},
    };
    for (const Case& c : cases) {
        const std::string ascii = scpi::AsciiText(c.text);
        EXPECT_EQ(ascii, c.ascii) << c.text;
        EXPECT_TRUE(scpi::IsPrintableAscii(ascii)) << c.text;
    }
    EXPECT_EQ(scpi::AsciiText("Жжжжж", 7), "Zhzhzhz");

    scpi::Status status;
    status.Push(scpi::error::Execution, "Ошибка при генерации сигнала" + std::string(1000, 'x'));
    const std::string entry = scpi::FormatErrorEntry(status.Pop());
    EXPECT_TRUE(scpi::IsPrintableAscii(entry));
    EXPECT_EQ(entry.substr(0, 46), "-200,\"Execution error;Oshibka pri generatsii s");
    EXPECT_EQ(entry.size(), std::string("-200,\"\"").size() + scpi::kMaxErrorText);
}

} // namespace
