#pragma once
// The anchors of the remote benchmarks: plain peers on the loopback, each on a
// thread of its own, that do nothing but what the network itself costs.
//
//   EchoServer  answers every line with the same line; on a thread of the
//               benchmark, or in a process of its own as the program is (each
//               round trip then wakes another process, as the program's does)
//   Sink        reads and drops bytes; after the number of bytes it was told to
//               expect, answers "1\n" (as "*OPC?" answers after an upload)
//
// A client connects with Connect() and talks to the peer as it does to the program.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class LoopbackPeer {
public:
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    virtual ~LoopbackPeer() {
        stop_ = true;
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (connection_ >= 0)
            ::shutdown(connection_, SHUT_RDWR);
        ::shutdown(listening_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (connection_ >= 0)
            ::close(connection_);
        ::close(listening_);
    }

    // A client socket connected to the peer (TCP_NODELAY, as the benchmarks' client).
    // The peer's process (Process place), -1 on a thread of the benchmark.
    pid_t Pid() const { return child_; }

    int Connect() const {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
            ::close(client);
            throw std::runtime_error("no connection to the loopback peer");
        }
        return client;
    }

protected:
    LoopbackPeer() {
        listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
        address_.sin_family = AF_INET;
        address_.sin_port = 0;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        if (::bind(listening_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) != 0 ||
            ::listen(listening_, 1) != 0 ||
            ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address_), &length) != 0)
            throw std::runtime_error("the loopback peer does not listen");
    }

    // Starts the peer's thread: accepts one client and hands it to Serve.
    void Begin() {
        thread_ = std::thread([this] {
            connection_ = ::accept(listening_, nullptr, nullptr);
            if (connection_ < 0)
                return;
            const int on = 1;
            ::setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            Serve(connection_);
        });
    }
    // Forks a process that accepts one client, hands it to Serve and ends; call
    // before the benchmark starts any thread of its own.
    void BeginProcess() {
        child_ = ::fork();
        if (child_ < 0)
            throw std::runtime_error("fork failed");
        if (child_ == 0) {
            const int connection = ::accept(listening_, nullptr, nullptr);
            if (connection >= 0) {
                const int on = 1;
                ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                Serve(connection);
            }
            ::_exit(0);
        }
    }
    virtual void Serve(int connection) = 0;

    static bool SendAll(int socket, const char* bytes, std::size_t size) {
        std::size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(socket, bytes + sent, size - sent, 0);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::atomic<bool> stop_{false};

private:
    int listening_ = -1;
    std::atomic<int> connection_{-1};
    sockaddr_in address_{};
    std::thread thread_;
    pid_t child_ = -1;
};

class EchoServer final : public LoopbackPeer {
public:
    enum class Place { Thread, Process };
    explicit EchoServer(Place place = Place::Thread) {
        if (place == Place::Process)
            BeginProcess();
        else
            Begin();
    }
    ~EchoServer() override = default;

private:
    void Serve(int connection) override {
        std::string pending;
        char chunk[4096];
        while (!stop_) {
            const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
            if (n <= 0)
                return;
            pending.append(chunk, static_cast<std::size_t>(n));
            const auto end = pending.rfind('\n');
            if (end == std::string::npos)
                continue;
            if (!SendAll(connection, pending.data(), end + 1))
                return;
            pending.erase(0, end + 1);
        }
    }
};

class Sink final : public LoopbackPeer {
public:
    Sink() { Begin(); }
    ~Sink() override = default;

    // The bytes of the next message: the sink answers once it has them all.
    void Expect(std::size_t bytes) { expected_ = bytes; }

private:
    void Serve(int connection) override {
        std::vector<char> chunk(256 * 1024);
        std::size_t received = 0;
        while (!stop_) {
            const ssize_t n = ::recv(connection, chunk.data(), chunk.size(), 0);
            if (n <= 0)
                return;
            received += static_cast<std::size_t>(n);
            if (received >= expected_.load()) {
                received -= expected_.load();
                if (!SendAll(connection, "1\n", 2))
                    return;
            }
        }
    }

    std::atomic<std::size_t> expected_{0};
};

} // namespace bench
