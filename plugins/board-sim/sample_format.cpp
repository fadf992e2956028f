#include "plugins/board-sim/sample_format.h"

#include <algorithm>

namespace boardsim {

bool IsSampleFormat(int32_t format) {
    return format == 1 || format == 2 || format == 4 || format == 8;
}

int64_t SamplesPerWords(int32_t format, int64_t count) {
    return format == 8 ? 2 * count : count;
}

void DecodeSamplesInto(int32_t format, const int16_t* words, int32_t count, int32_t bits,
                       int16_t* codes, int64_t& clipped) {
    const int32_t lowest = -(1 << (bits - 1));
    const int32_t highest = (1 << (bits - 1)) - 1;
    const int32_t dropped = 16 - bits; // bits below the code in a left-justified word
    // One loop per format, so that each is a plain pass the compiler vectorises.
    switch (format) {
    case 1:
        for (int32_t i = 0; i < count; ++i)
            codes[i] = static_cast<int16_t>(words[i] >> dropped);
        break;
    case 2: {
        int64_t outside = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t word = words[i];
            outside += word < lowest || word > highest ? 1 : 0;
            codes[i] = static_cast<int16_t>(std::clamp(word, lowest, highest));
        }
        clipped += outside;
        break;
    }
    case 4:
        for (int32_t i = 0; i < count; ++i)
            codes[i] = static_cast<int16_t>((words[i] ^ -0x8000) >> dropped);
        break;
    case 8: {
        const int32_t scale = 1 << (bits - 8);
        for (int32_t i = 0; i < count; ++i) {
            const auto bits16 = static_cast<uint16_t>(words[i]);
            codes[2 * i] = static_cast<int16_t>(((bits16 & 0xFF) - 128) * scale);
            codes[2 * i + 1] = static_cast<int16_t>(((bits16 >> 8) - 128) * scale);
        }
        break;
    }
    default:
        break;
    }
}

void DecodeSamples(int32_t format, const int16_t* words, int32_t count, int32_t bits,
                   std::vector<int16_t>& codes, int64_t& clipped) {
    if (!IsSampleFormat(format) || count < 1)
        return;
    const size_t from = codes.size();
    codes.resize(from + static_cast<size_t>(SamplesPerWords(format, count)));
    DecodeSamplesInto(format, words, count, bits, codes.data() + from, clipped);
}

} // namespace boardsim
