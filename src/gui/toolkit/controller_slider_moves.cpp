// Slider moves of learnt MIDI controllers waiting for the main thread (see controller_slider_moves.h).
#include "gui/toolkit/controller_slider_moves.h"

#include <algorithm>

#include "document/document_changes.h"
#include "platform/main_queue.h"

namespace {

// Moves waiting for the main queue; touched only on the main thread.
std::vector<ControllerSliderMove> pending;

}  // namespace

void QueueControllerSliderMove(uint64_t panelSerial, uint64_t entry, uint64_t subEntry, uint8_t option, float value) {
    const auto same = [&](const ControllerSliderMove& m) {
        return m.panelSerial == panelSerial && m.entry == entry && m.subEntry == subEntry && m.option == option;
    };
    const auto found = std::find_if(pending.begin(), pending.end(), same);
    if (found != pending.end()) {
        found->value = std::clamp(value, 0.0f, 1.0f);
        return;
    }
    if (pending.empty()) {
        PostToMainQueue([] {
            DocumentChangeRecord record;
            record.change = DocumentChange::ControllerSliderMovesWaiting;
            AnnounceDocumentChange(record);
        });
    }
    pending.push_back(ControllerSliderMove{panelSerial, entry, subEntry, option, std::clamp(value, 0.0f, 1.0f)});
}

std::vector<ControllerSliderMove> TakeControllerSliderMoves() {
    std::vector<ControllerSliderMove> moves;
    moves.swap(pending);
    return moves;
}
