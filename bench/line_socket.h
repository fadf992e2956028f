#pragma once
// A connected client socket that sends bytes and reads reply lines: the benchmarks'
// side of a conversation with the program or with a loopback peer.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace bench {

class LineSocket {
public:
    explicit LineSocket(int socket = -1) : socket_(socket) {}
    ~LineSocket() { Close(); }
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    void Reset(int socket) {
        Close();
        socket_ = socket;
        pending_.clear();
    }
    void Close() {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
    }

    void Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, 0);
            if (n <= 0)
                throw std::runtime_error("send failed");
            sent += static_cast<std::size_t>(n);
        }
    }

    // One reply line without its line feed.
    std::string Line() {
        for (;;) {
            const auto end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            char chunk[4096];
            const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
            if (n <= 0)
                throw std::runtime_error("the peer closed the connection");
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    std::string Query(const std::string& command) {
        Send(command + "\n");
        return Line();
    }

private:
    int socket_;
    std::string pending_;
};

} // namespace bench
