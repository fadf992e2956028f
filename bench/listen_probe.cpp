// A bare Qt program with a TCP server, the anchor of the program's start to
// "remote: listening": a QApplication (run offscreen) that listens on a port of
// the loopback, prints the same line as the program and ends.

#include <QApplication>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 1;
    }
    std::printf("remote: listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.serverPort()));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
