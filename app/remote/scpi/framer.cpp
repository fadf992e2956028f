/*
 * Splits one client's byte stream into program messages with a small state machine. Feed walks the
 * bytes, and the state decides how each byte is stored. Bytes of a definite-length block are
 * copied in bulk. StoreText and StoreBlockByte count bytes against the limits and call Refuse.
 * Refuse hands out one error and then discards bytes until the line feed. Reset clears all state
 * at each line feed, so the next message starts fresh.
 */
#include "app/remote/scpi/framer.h"

#include "app/remote/scpi/large_block.h"

#include <algorithm>
#include <utility>

namespace scpi {
namespace {

// Bytes of text reserved after a block: a few commands. More grows the buffer.
constexpr std::size_t kTextAfterBlock = 256;

} // namespace

Framer::Framer(FramerLimits limits) : limits_(limits) {}

// The loop stops as soon as out is set, so a refusal can return with input left over. A later call
// discards those bytes up to the line feed, which then resets without handing out a message.
std::size_t Framer::Feed(std::string_view input, std::optional<Framed>& out) {
    std::size_t i = 0;
    while (i < input.size() && !out) {
        if (state_ == State::BlockData) {
            // Block bytes are not checked one by one against maxBlock: BeginBlock already added
            // the whole length to blockBytes_. Line feeds in here are data, not terminators.
            const std::size_t take =
                static_cast<std::size_t>(std::min<uint64_t>(blockLeft_, input.size() - i));
            if (!discarding_) {
                buffer_.append(input.data() + i, take);
            }
            // Clearing the flag keeps a CR that ends the block from being dropped as part of a CR
            // LF terminator.
            carriageReturn_ = false;
            blockLeft_ -= take;
            i += take;
            if (blockLeft_ == 0) {
                state_ = State::Text;
            }
            continue;
        }
        const char c = input[i++];
        // A line feed reaches this point in every state except BlockData, including Quote and
        // Indefinite, and it always ends the message.
        if (c == '\n') {
            if (!discarding_) {
                if (carriageReturn_) {
                    buffer_.pop_back();
                }
                out = Framed{std::move(buffer_), {}};
            }
            Reset();
            return i;
        }
        switch (state_) {
        case State::Text:
            // Only the same quote character closes the string, so a ' inside "..." and any '#'
            // stay plain text.
            if (c == '"' || c == '\'') {
                quote_ = c;
                state_ = State::Quote;
            } else if (c == '#') {
                state_ = State::Hash;
            }
            StoreText(c, out);
            break;
        case State::Quote:
            if (c == quote_) {
                state_ = State::Text;
            }
            StoreText(c, out);
            break;
        case State::Hash:
            // The digit is the count of length digits that follow. Example: #15hello has one
            // length digit, 5, so five data bytes follow.
            if (c >= '1' && c <= '9') {
                lengthDigits_ = c - '0';
                blockLength_ = 0;
                state_ = State::BlockLength;
                StoreText(c, out);
            } else if (c == '0') {
                state_ = State::Indefinite;
                StoreText(c, out);
            } else {
                // Not a block (#H1F or a fault the parser reports): read c as text.
                state_ = State::Text;
                // Stepping back makes the loop read c again in Text. For #H1F, the 'H' is stored
                // as text after the '#'.
                --i;
            }
            break;
        case State::BlockLength:
            if (c >= '0' && c <= '9') {
                // At most 9 digits can come, so the length stays below 10^9 and cannot overflow.
                blockLength_ = blockLength_ * 10 + static_cast<uint64_t>(c - '0');
                StoreText(c, out);
                if (--lengthDigits_ == 0) {
                    BeginBlock(out);
                }
            } else {
                // A malformed length, which the parser reports: read c as text.
                state_ = State::Text;
                --i;
            }
            break;
        case State::Indefinite:
            // An indefinite block keeps consuming bytes until the line feed. A CR just before that
            // line feed is still dropped as the terminator.
            StoreBlockByte(c, out);
            break;
        case State::BlockData:
            break;
        }
    }
    return i;
}

void Framer::StoreText(char c, std::optional<Framed>& out) {
    // The count keeps growing while discarding. Refuse returns at once after its first call, so
    // each message reports one error at most.
    if (++textBytes_ > limits_.maxLine) {
        Refuse(error::InputBufferOverrun,
               "message longer than " + std::to_string(limits_.maxLine) + " bytes", out);
    }
    if (!discarding_) {
        buffer_ += c;
        carriageReturn_ = c == '\r';
    }
}

void Framer::StoreBlockByte(char c, std::optional<Framed>& out) {
    if (++blockBytes_ > limits_.maxBlock) {
        Refuse(error::TooMuchData,
               "block data beyond " + std::to_string(limits_.maxBlock) + " bytes", out);
    }
    if (!discarding_) {
        buffer_ += c;
        carriageReturn_ = c == '\r';
    }
}

void Framer::BeginBlock(std::optional<Framed>& out) {
    // A zero length such as #10 has no data, so the framer goes back to Text.
    if (blockLength_ == 0) {
        state_ = State::Text;
        return;
    }
    // The min keeps the subtraction from wrapping. Example: with maxBlock 64 MiB and 60 MiB
    // already held, a 5 MiB block is refused. Its length is still added below, so BlockData skips
    // its bytes without storing them.
    if (!discarding_ &&
        blockLength_ > limits_.maxBlock - std::min<uint64_t>(blockBytes_, limits_.maxBlock)) {
        Refuse(error::TooMuchData,
               "block of " + std::to_string(blockLength_) + " bytes, at most " +
                   std::to_string(limits_.maxBlock),
               out);
    }
    blockBytes_ += blockLength_;
    if (!discarding_) {
        // Room for the text after the block too ("...;*OPC?"): a character stored
        // beyond the reserve would copy the whole block into a larger buffer.
        const std::size_t held = buffer_.size();
        buffer_.reserve(held + static_cast<std::size_t>(blockLength_) + kTextAfterBlock);
        AdviseLargeBlock(buffer_.data() + held, buffer_.capacity() - held);
    }
    blockLeft_ = blockLength_;
    state_ = State::BlockData;
}

// The error goes out in place of the message, with an empty message. Swapping with an empty string
// releases the stored bytes.
void Framer::Refuse(int code, std::string detail, std::optional<Framed>& out) {
    if (discarding_) {
        return;
    }
    discarding_ = true;
    std::string().swap(buffer_);
    carriageReturn_ = false;
    out = Framed{{}, ErrorEntry{code, std::move(detail)}};
}

void Framer::Reset() {
    state_ = State::Text;
    buffer_ = std::string();
    quote_ = 0;
    lengthDigits_ = 0;
    blockLength_ = 0;
    blockLeft_ = 0;
    textBytes_ = 0;
    blockBytes_ = 0;
    discarding_ = false;
    carriageReturn_ = false;
}

} // namespace scpi
