#pragma once
// Input framing of one client: bytes that arrive in pieces of any size become
// program messages, each ending at a line feed.
//
// A line feed ends the message everywhere except inside a definite-length block
// (#<n><length><bytes>), whose bytes are taken as they are. A quoted string keeps
// its ";" and "#" (the parser splits the message), but a line feed inside a string
// still ends the message, so that one stray quote cannot swallow the lines after
// it; the parser then reports the unterminated string. An indefinite-length block
// (#0) runs to the line feed. A carriage return right before the line feed is
// dropped (CR LF is accepted as the terminator), except as the last byte of a
// definite-length block.
//
// Memory is bounded: a message whose text (everything outside its blocks) exceeds
// `maxLine` bytes is refused with -363 "Input buffer overrun", one whose blocks
// together exceed `maxBlock` bytes with -223 "Too much data". The refusal is
// reported as soon as it is known; the rest of that message (up to its line feed,
// the bytes of a definite-length block counted) is discarded without being stored.

#include "app/remote/scpi/errors.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scpi {

struct FramerLimits {
    std::size_t maxLine = 4u << 20;   // bytes of a message outside its blocks
    std::size_t maxBlock = 64u << 20; // bytes of the blocks of one message
};

// What Feed hands out: a complete message (without its terminator), or, when
// `error.code` is not 0, the refusal of a message in its place.
struct Framed {
    std::string message;
    ErrorEntry error;
};

class Framer {
public:
    explicit Framer(FramerLimits limits = {});

    // Consumes bytes from the front of `input` until a message is complete or
    // refused (then `out` holds it) or the input is used up. Returns the number of
    // bytes consumed; call again with the rest.
    std::size_t Feed(std::string_view input, std::optional<Framed>& out);

    // Bytes held for the message being received (the storage reserved for it).
    std::size_t BufferedBytes() const { return buffer_.capacity(); }

    const FramerLimits& Limits() const { return limits_; }

private:
    enum class State { Text, Quote, Hash, BlockLength, BlockData, Indefinite };

    void StoreText(char c, std::optional<Framed>& out);
    void StoreBlockByte(char c, std::optional<Framed>& out);
    void BeginBlock(std::optional<Framed>& out);
    void Refuse(int code, std::string detail, std::optional<Framed>& out);
    void Reset();

    FramerLimits limits_;
    State state_ = State::Text;
    std::string buffer_;
    char quote_ = 0;
    int lengthDigits_ = 0;        // digits of the block length still to come
    uint64_t blockLength_ = 0;    // length of the current definite-length block
    uint64_t blockLeft_ = 0;      // its bytes still to come
    std::size_t textBytes_ = 0;   // bytes of the message outside blocks
    uint64_t blockBytes_ = 0;     // bytes of the message's blocks
    bool discarding_ = false;     // the message was refused
    bool carriageReturn_ = false; // the last byte stored was a CR outside a definite block
};

} // namespace scpi
