/*
 * Reads an allow-list text into address and prefix pairs, answers whether a peer may connect, and
 * writes the list back. Every address, entry or peer, is first made plain, so an IPv4-mapped IPv6
 * address compares as IPv4.
 */
#include "app/remote/peer_allow_list.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The IPv4 address of an IPv4-mapped IPv6 address, else the address as it is.
QHostAddress Plain(const QHostAddress& address) {
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(ipv4) : address;
}

int FullPrefix(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
}

} // namespace

std::optional<PeerAllowList> PeerAllowList::Parse(const QString& text, QString& error) {
    PeerAllowList list;
    // Runs of commas, semicolons and blanks separate entries; empty parts are skipped, so an empty
    // text yields an empty list.
    static const QRegularExpression kSeparators(QStringLiteral("[,;\\s]+"));
    for (const QString& entry : text.split(kSeparators, Qt::SkipEmptyParts)) {
        QPair<QHostAddress, int> network;
        if (entry.contains(QLatin1Char('/'))) {
            network = QHostAddress::parseSubnet(entry);
        } else {
            const QHostAddress host(entry);
            // A bare address stands for itself alone, prefix 32 or 128; a null address gets -1 so
            // the check below refuses it.
            network = {host, host.isNull() ? -1 : FullPrefix(host)};
        }
        if (network.first.isNull() || network.second < 0) {
            error = QStringLiteral("\"%1\" is not an address or a network such as "
                                   "192.168.1.0/24 (host names are not taken)")
                        .arg(entry);
            // One bad entry refuses the whole text; no partial list is returned.
            return std::nullopt;
        }
        network.first = Plain(network.first);
        list.networks_.append(network);
    }
    return list;
}

bool PeerAllowList::Allows(const QHostAddress& peer) const {
    const QHostAddress plain = Plain(peer);
    // Loopback is allowed before the list is read, so an empty list still lets this computer in.
    if (plain.isLoopback()) {
        return true;
    }
    for (const auto& network : networks_) {
        if (plain.isInSubnet(network)) {
            return true;
        }
    }
    return false;
}

QString PeerAllowList::Text() const {
    QStringList entries;
    for (const auto& [address, prefix] : networks_) {
        // Single hosts are written bare, so Text parses back to the same networks.
        entries.append(prefix == FullPrefix(address)
                           ? address.toString()
                           : address.toString() + QLatin1Char('/') + QString::number(prefix));
    }
    return entries.join(QStringLiteral(", "));
}

bool IsLoopbackOnly(const QHostAddress& address) {
    return Plain(address).isLoopback();
}
