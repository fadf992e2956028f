#pragma once
// Who may connect to remote control: the loopback always, and the hosts and
// networks of an allow-list ("192.168.1.0/24,10.0.0.5,fd00::/8"). Addresses only,
// never host names (a name would need a lookup that can hang, and can change under
// the instrument). An IPv4 peer that reaches an IPv6 socket (::ffff:a.b.c.d) is
// checked as its IPv4 address.
//
// Listening anywhere but on the loopback needs a list: remote control has no
// authentication, so without one any host of the network could drive the board.

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class PeerAllowList {
public:
    // The list of `text` (entries separated by commas, blanks or semicolons; an
    // empty text gives an empty list), or nothing with the entry refused in `error`.
    static std::optional<PeerAllowList> Parse(const QString& text, QString& error);

    bool Empty() const { return networks_.isEmpty(); }
    // Whether `peer` may connect: a loopback address, or one of the list.
    bool Allows(const QHostAddress& peer) const;
    // The list as it is kept and shown: "192.168.1.0/24, 10.0.0.5".
    QString Text() const;

private:
    QList<QPair<QHostAddress, int>> networks_;
};

// Whether listening on `address` reaches only this computer.
bool IsLoopbackOnly(const QHostAddress& address);
