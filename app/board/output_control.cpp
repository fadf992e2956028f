/*
 * Implements IdleOutput's actions: Start/Stop runs the hook only when one is set, StopBoard stops
 * the driver's device once, and the buffer adds the reserve.
 */
#include "app/board/output_control.h"

#include <new>
#include <stdexcept>

namespace board {

void IdleOutput::StartStop() {
    if (startStop) {
        startStop();
    }
}

void IdleOutput::StopBoard() {
    if (boardStopped) {
        return;
    }
    if (IADCDevice* device = driver ? driver() : nullptr) {
        device->StopOutput();
    }
    boardStopped = true;
}

bool IdleOutput::AllocateBuffer(int32_t memory) {
    // Negative memory counts as zero, so the buffer always holds at least the 1024-sample reserve.
    return buffer_.Allocate(static_cast<size_t>(memory > 0 ? memory : 0) + kSampleBufferReserve);
}

} // namespace board
