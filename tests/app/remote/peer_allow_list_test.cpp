// Who may connect: the loopback always, the hosts and networks of the list, and no
// one else; a list that names no address is refused.

#include "app/remote/peer_allow_list.h"

#include <gtest/gtest.h>

namespace {

// Parses `text` and fails the current test with the parser's message when it is refused; a default
// list is then returned so the test can go on.
PeerAllowList Parsed(const char* text) {
    QString error;
    const std::optional<PeerAllowList> list = PeerAllowList::Parse(QString::fromUtf8(text), error);
    EXPECT_TRUE(list.has_value()) << text << ": " << error.toStdString();
    return list.value_or(PeerAllowList());
}

TEST(PeerAllowList, LetsInTheLoopbackAndTheListOnly) {
    // Entries may be separated by commas, semicolons or whitespace; Text gives them back in their
    // order, joined by ", ".
    const PeerAllowList list = Parsed("192.168.1.0/24, 10.0.0.5;fd00::/8\t2001:db8::1");
    EXPECT_EQ(list.Text().toStdString(), "192.168.1.0/24, 10.0.0.5, fd00::/8, 2001:db8::1");
    struct Case {
        const char* peer;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", true},        {"127.4.5.6", true},    {"::1", true},
        {"::ffff:127.0.0.1", true}, {"192.168.1.77", true}, {"::ffff:192.168.1.9", true},
        {"10.0.0.5", true},         {"fd00::42", true},     {"2001:db8::1", true},
        {"192.168.2.1", false},     {"10.0.0.6", false},    {"::ffff:10.0.0.6", false},
        {"2001:db8::2", false},     {"8.8.8.8", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.Allows(QHostAddress(QString::fromUtf8(c.peer))), c.allowed) << c.peer;
    }
    // Separators alone parse without error into a list with no entries, and that list still lets
    // in the loopback.
    const PeerAllowList empty = Parsed(" , ");
    EXPECT_TRUE(empty.Empty());
    EXPECT_TRUE(empty.Allows(QHostAddress(QStringLiteral("127.0.0.1"))));
    EXPECT_FALSE(empty.Allows(QHostAddress(QStringLiteral("192.168.1.1"))));
}

TEST(PeerAllowList, NamesAndMalformedEntriesAreRefused) {
    for (const char* text : {"lab-pc", "192.168.1.0/33", "10.0.0.300", "10.0.0.5/", "*"}) {
        QString error;
        EXPECT_FALSE(PeerAllowList::Parse(QString::fromUtf8(text), error).has_value()) << text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(text).section(QLatin1Char('/'), 0, 0)))
            << error.toStdString();
    }
}

TEST(PeerAllowList, OnlyLoopbackAddressesStayOnThisComputer) {
    EXPECT_TRUE(IsLoopbackOnly(QHostAddress(QHostAddress::LocalHost)));
    EXPECT_TRUE(IsLoopbackOnly(QHostAddress(QHostAddress::LocalHostIPv6)));
    // Binding to any address counts as reaching beyond this computer, as does an ordinary network
    // address.
    EXPECT_FALSE(IsLoopbackOnly(QHostAddress(QHostAddress::Any)));
    EXPECT_FALSE(IsLoopbackOnly(QHostAddress(QHostAddress::AnyIPv4)));
    EXPECT_FALSE(IsLoopbackOnly(QHostAddress(QStringLiteral("192.168.1.2"))));
}

} // namespace
