// The MIDI export of a track's range (see midi_range_export.h). Main thread.
#include "render/midi_range_export.h"

#include <algorithm>

#include "document/notes/note_edit_range.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "platform/path_strings.h"
#include "platform/settings_store.h"
#include "render/render_file.h"

namespace {

// Settles which time range and which notes a MIDI export covers, then leaves the writing to an
// installed function. Both export entry points run through ExportMidi and differ only in the
// variant, which also picks the settings keys. Those keys are written only after the writer
// reports success, and the two readers at the end fetch them again. Without an installed writer an
// export returns 0 and leaves the settings alone.
MidiFileWriter installedWriter = nullptr;

constexpr char16_t kSettingsGroup[] = u"General settings";
// The remembered path and title of each variant, indexed by the variant.
constexpr const char16_t* kPathKeys[2] = {u"DL Last MIDI notes export path", u"DL Last MIDI export path"};
constexpr const char16_t* kTitleKeys[2] = {u"DL Last MIDI notes export title", u"DL Last MIDI export title"};

int32_t ExportMidi(const char16_t* dest, int32_t track, const NoteSet* range, uint32_t variant) {
    const int32_t index = DLResolveTrack(track);
    // The pair -1, -1 stands for the whole track and stays in force unless a range below replaces
    // it.
    float t0 = -1.0f;
    float t1 = -1.0f;
    const NoteSet* source = nullptr;
    if (range != nullptr) {
        t0 = std::max(0.0f, range->start);
        t1 = range->end;
        if (range->count > 0) source = range;
    } else if (ExportSelectionSetting) {
        const DLTrack* record = DLTrackRecord(index);
        float editStart = 0.0f;
        float editEnd = -1.0f;
        NoteEditRange(&editStart, &editEnd, false, nullptr);
        // The initial end of -1 fails this test, so the times stay at the whole track unless
        // NoteEditRange supplies an end. With a time step of 0.02 s the range must span at least
        // 0.01 s.
        if (record != nullptr && editEnd >= 0.0f && editEnd - editStart >= record->timeStep * 0.5) {
            t0 = std::max(0.0f, editStart);
            t1 = editEnd;
        }
        // The selection is handed on even when the edit range was turned down; the times are then
        // -1, -1 but the set still goes to the writer.
        source = NoteSelectionSet;
    }
    if (installedWriter == nullptr || dest == nullptr) return 0;
    const int32_t written = installedWriter(dest, variant, source, index, t0, t1);
    if (written == 0) return written;
    char16_t title[kPathStringCapacity];
    GetFileTitleNoExt(title, dest);
    WriteSettingString(kSettingsGroup, kPathKeys[variant], dest, 0);
    WriteSettingString(kSettingsGroup, kTitleKeys[variant], title, 0);
    return written;
}

}  // namespace

MidiFileWriter SetMidiFileWriter(MidiFileWriter writer) {
    const MidiFileWriter previous = installedWriter;
    installedWriter = writer;
    return previous;
}

int32_t FepExportMidiFile(const char16_t* dest, int32_t track, const NoteSet* range) {
    return ExportMidi(dest, track, range, 1);
}

int32_t FepExportMidiFileAt(const char16_t* dest, int32_t track, const NoteSet* range) {
    return ExportMidi(dest, track, range, 0);
}

const char16_t* LastMidiExportPath(uint32_t variant) {
    // Any variant other than 0 reads entry 1, which keeps the index inside the two-entry table.
    return ReadSettingString(kSettingsGroup, kPathKeys[variant != 0 ? 1 : 0], u"", 0);
}

const char16_t* LastMidiExportTitle(uint32_t variant) {
    return ReadSettingString(kSettingsGroup, kTitleKeys[variant != 0 ? 1 : 0], u"", 0);
}
