// The live notes of input-layer recording (see live_note_table.h).
#include "audio_io/input_layers/live_note_table.h"

#include <new>

#include "document/document_changes.h"
#include "document/notes/note_data.h"
#include "sounds/sounds_panel.h"

// Keeps one record for each note being played live, each record owning its rendered block until
// that pointer is cleared. DLAddLiveNote appends and returns an index, which stays good only until
// an earlier record is removed or the table is reset, since erasing moves later records down.
// Growth goes through ReserveRecords, so running out of memory comes back as a result and not as
// an exception. Selecting input devices, at the end, works on the device table and leaves the
// records alone.
std::vector<DLLiveNote> DLLiveNoteTable;
uint8_t LiveNotesChanged = 0;

namespace {

bool ReserveRecords(size_t records) {
    try {
        DLLiveNoteTable.reserve(records);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void DLLiveNoteFreeBlock(DLLiveNote* live) {
    if (live == nullptr || live->rendered == nullptr) return;
    DLNoteDataFree(live->rendered);
    live->rendered = nullptr;
}

bool DLLiveNoteTableReset(bool allocate) {
    for (DLLiveNote& live : DLLiveNoteTable) DLLiveNoteFreeBlock(&live);
    DLLiveNoteTable.clear();
    if (!allocate) {
        DLLiveNoteTable.shrink_to_fit();
        return true;
    }
    return ReserveRecords(kLiveNoteBlock);
}

void DLLiveNoteRemove(uint32_t index) {
    if (index >= DLLiveNoteTable.size()) return;
    // The record holds a plain pointer and has no destructor, so erasing it alone would leak the
    // block.
    DLLiveNoteFreeBlock(&DLLiveNoteTable[index]);
    DLLiveNoteTable.erase(DLLiveNoteTable.begin() + index);
}

int32_t DLAddLiveNote(uint16_t layerId, const InputSource* device, uint8_t key, uint8_t channel, uint32_t zone,
                      uint32_t noteIndex, uint32_t track) {
    if (DLLiveNoteTable.size() == DLLiveNoteTable.capacity()) {
        // Rounds up to whole blocks before adding one: a capacity of 512 gives (512 + 511) / 512 =
        // 1, so 1024 records are asked for; 0 gives 0, then 512.
        const size_t blocks = (DLLiveNoteTable.capacity() + kLiveNoteBlock - 1) / kLiveNoteBlock;
        if (!ReserveRecords((blocks + 1) * kLiveNoteBlock)) return -1;
    }
    DLLiveNote note;
    note.noteIndex = noteIndex;
    note.track = track;
    note.layerId = layerId;
    if (device != nullptr) note.device = *device;
    note.key = key;
    note.channel = channel;
    note.zone = zone;
    note.positions[0] = DLControllerRestValue(124);
    note.positions[1] = DLControllerRestValue(123);
    note.positions[2] = DLControllerRestValue(74);
    DLLiveNoteTable.push_back(note);
    return static_cast<int32_t>(DLLiveNoteTable.size() - 1);
}

uint16_t DLControllerRestValue(uint32_t controller) {
    if (controller == 74) return 64;
    if (controller == 124) return 8192;
    return 0;
}

void DLSelectInputDevice(InputDevice* device, bool alone) {
    if (device == nullptr) return;
    const InputSource wanted = device->source;
    // Only table entries are flagged; a device record from elsewhere still selects the entries
    // whose source equals its own.
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& other = InputDeviceTable[k];
        if (&other == device || InputSourceEquals(&other.source, &wanted)) {
            other.flags |= kInputDeviceSelected;
        } else if (alone) {
            other.flags &= ~kInputDeviceSelected;
        }
    }
    DLInvalidateInputLayerPanel();
    AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
    DLInvalidateSoundsPanel();
}
