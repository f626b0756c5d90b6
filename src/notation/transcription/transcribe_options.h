// The options record of the note-to-score transcription engine and the special values of the voice
// and staff bytes it writes into notes. Voices 0 to 3 belong to the upper staff (0 top, 2 and 3 inner,
// 1 lowest), voices 4 to 7 to the lower one (4 top, 6 and 7 inner, 5 lowest). A plain record; the
// engine's drivers fill it and pass it down. Any thread that runs the engine.
#pragma once

#include <cstdint>

// Voice byte values besides 0 to 7.
constexpr uint8_t kVoiceReset = 254;  // no voice: the note's item was reset and left out of the voicing
constexpr uint8_t kVoiceFree = 255;   // not voiced yet: any voice may be chosen
// Staff byte values that constrain an item before voicing.
constexpr uint8_t kStaffMustBeLower = 253;  // the item must take a lower-staff voice (4 to 7)
constexpr uint8_t kStaffMustBeUpper = 254;  // the item must take an upper-staff voice (0 to 3)
// The cost of a voice link that does not exist (the lower-staff refusals give 10001 and 10002).
constexpr float kNoVoiceLink = 10000.0f;
// The options code of the wide variant, in which a staff may span 16 semitones instead of 12.
constexpr uint32_t kTranscribeWideCode = 47;

// How one run of the engine transcribes.
struct TranscribeOptions {
    uint32_t code = 0;          // kTranscribeWideCode selects the wide variant; other values the normal one
    uint32_t staffCount = 1;    // 2 = two staves; the voicing driver reads it as a mode
    uint32_t overlapMode = 0;   // overlap voicing: 0, 1, 2 or 3
    uint32_t voicingMode = 0;   // 0 = full rules; 2 = the first admissible order when nothing follows
    uint32_t skipOrderRules = 0;  // non-zero: the refused four- and five-voice orders are tried too
};

// Whether a voice byte names a lower-staff voice.
constexpr bool IsLowerStaffVoice(uint32_t voice) { return voice >= 4 && voice <= 7; }

// The widest pitch span (semitones) one staff may hold under the options.
constexpr int32_t StaffSpanLimit(const TranscribeOptions& options) {
    return options.code == kTranscribeWideCode ? 16 : 12;
}
