// Standard MIDI file reading for the import (see midi_file_reading.h): the header, the chunk and event
// walk both passes share, the first pass's summary, the bars, and the second pass's events.
#include "notation/midi_file_reading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "notation/general_midi_list.h"
#include "notation/time_signature.h"
#include "platform/text_conversion.h"

namespace {

// Decodes the file twice with the same event walker, each pass rewinding to the header first. The
// first pass collects tempos, metres and the latest note tick in a summary and settles both maps
// into ascending order. Tick times and bar lines are then computed from that summary alone,
// without the file. The second pass turns raw events into import events and gives them to the
// caller's sink, so it needs the finished summary and an end time, which the import takes from the
// last bar line.
constexpr uint32_t kTrackNameBytes = 255;

bool ReadBytes(std::FILE* file, uint8_t* bytes, size_t n) { return std::fread(bytes, 1, n, file) == n; }

// Takes at most 4 bytes without losing the top ones. The bytes 07 A1 20 give 500000.
uint32_t BigEndian(const uint8_t* bytes, size_t n) {
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Reads and checks the header from the start of the file.
const char* ReadHeader(std::FILE* file, MidiFileSummary* summary) {
    if (std::fseek(file, 0, SEEK_SET) != 0) return kMidiNotMidiKey;
    uint8_t header[14];
    // The tag is read on its own, so a file too short for it or with another tag is reported as
    // not MIDI, while one cut off later in the header is reported as damaged.
    if (!ReadBytes(file, header, 4) || std::memcmp(header, "MThd", 4) != 0) return kMidiNotMidiKey;
    if (!ReadBytes(file, header + 4, 10)) return kMidiBadFileKey;
    const uint32_t length = BigEndian(header + 4, 4);
    const uint32_t format = BigEndian(header + 8, 2);
    if (format != 1) return kMidiBadTypeKey;
    summary->trackCount = static_cast<uint16_t>(BigEndian(header + 10, 2));
    if (length != 6 || summary->trackCount == 0) return kMidiBadFileKey;
    // With the top bit set, the first byte is a negative frame rate and the second the ticks per
    // frame: E7 28 is -25 and 40, giving 1000 ticks a second. Exactly one of the two tick fields
    // is filled, and later code picks its timing by testing ticksPerSecond.
    if ((header[12] & 0x80) != 0) {
        summary->ticksPerSecond = header[13] * static_cast<uint32_t>(-static_cast<int8_t>(header[12]));
        summary->ticksPerQuarter = 0;
    } else {
        summary->ticksPerQuarter = BigEndian(header + 12, 2);
        summary->ticksPerSecond = 0;
    }
    return nullptr;
}

// One event as the walk reads it.
struct RawEvent {
    // Counted from the start of the track, not from the previous event.
    uint32_t tick;
    uint8_t status;
    // Filled only as far as the status calls for; otherwise bytes of an earlier event remain, so
    // check the status before using them.
    uint8_t data[2];
    uint8_t metaType;
    uint8_t meta[kTrackNameBytes + 1];  // the meta event's first bytes (Set Tempo, time signature, name)
    uint32_t metaLength;                // bytes the event declared
    uint32_t metaKept;                  // bytes of it in meta
};

// TrackEnd also covers a file that stops in the middle of an event, so a cut-off file is imported
// as far as it goes. Failed is for bytes that cannot be an event, and ends the whole pass.
enum class Step { Event, TrackEnd, Failed };

// The walk over a file's tracks that both passes share; running status lives across tracks.
class TrackWalk {
public:
    explicit TrackWalk(std::FILE* file) : file_(file) {}

    // Moves to the next "MTrk" chunk, skipping others; false at the end of the pass.
    bool NextTrack() {
        uint8_t chunk[8];
        // The pass ends when no full chunk header is left; the header's track count does not limit
        // it.
        while (ReadBytes(file_, chunk, 8)) {
            const uint32_t length = BigEndian(chunk + 4, 4);
            if (std::memcmp(chunk, "MTrk", 4) != 0) {
                if (std::fseek(file_, static_cast<long>(length), SEEK_CUR) != 0) return false;
                continue;
            }
            // An absolute file position, taken after the 8 header bytes because the length counts
            // only what follows them.
            chunkEnd_ = std::ftell(file_) + static_cast<long>(length);
            // Delta times add up from 0 in each track, while runningStatus_ is deliberately left
            // as it is.
            tick_ = 0;
            return true;
        }
        return false;
    }

    // Reads the next event of the current track.
    Step Next(RawEvent* event) {
        const long position = std::ftell(file_);
        // Tested only between events, so an event that starts before the chunk's end is read
        // whole.
        if (position < 0 || position >= chunkEnd_) return Step::TrackEnd;
        const uint32_t delta = ReadMidiVarLen(file_);
        int status = std::fgetc(file_);
        if (status == EOF) return Step::TrackEnd;
        // A byte below 0x80 is already the first data byte of an event that reuses the last
        // status. It is put back so that the cases below can read it: after 90 3C 64, the bytes 00
        // 3E 64 are a second note-on, of key 3E. With no status so far, runningStatus_ is 0 and
        // the walk fails.
        if (status < 0x80) {
            if (runningStatus_ < 0x80) return Step::Failed;
            if (std::fseek(file_, -1, SEEK_CUR) != 0) return Step::Failed;
            status = runningStatus_;
        }
        runningStatus_ = static_cast<uint8_t>(status);
        tick_ += delta;
        event->tick = tick_;
        event->status = static_cast<uint8_t>(status);
        event->metaLength = 0;
        event->metaKept = 0;
        switch (status & 0xF0) {
            case 0x80:
            case 0x90: {
                const int key = std::fgetc(file_);
                if (key == EOF) return Step::TrackEnd;
                // A key with bit 7 set would be a status byte, so the walk has lost its place and
                // the file is refused.
                if (key >= 0x80) return Step::Failed;
                const int velocity = std::fgetc(file_);
                if (velocity == EOF) return Step::TrackEnd;
                event->data[0] = static_cast<uint8_t>(key);
                event->data[1] = static_cast<uint8_t>(velocity);
                return Step::Event;
            }
            case 0xA0:
            case 0xB0:
            case 0xE0:
                return ReadBytes(file_, event->data, 2) ? Step::Event : Step::TrackEnd;
            case 0xC0:
            case 0xD0:
                return ReadBytes(file_, event->data, 1) ? Step::Event : Step::TrackEnd;
            default:
                break;
        }
        if (status == 0xF0 || status == 0xF7) {
            for (int c = std::fgetc(file_); c != 0xF7; c = std::fgetc(file_)) {
                if (c == EOF) return Step::TrackEnd;
            }
            return Step::Event;
        }
        if (status == 0xFF) {
            const int type = std::fgetc(file_);
            if (type == EOF) return Step::TrackEnd;
            event->metaType = static_cast<uint8_t>(type);
            event->metaLength = ReadMidiVarLen(file_);
            // Bytes beyond the buffer are skipped by the seek below, so that the next delta time
            // is read from the right place: of 300 declared bytes, 255 are kept and 45 skipped.
            event->metaKept = std::min(event->metaLength, kTrackNameBytes);
            if (!ReadBytes(file_, event->meta, event->metaKept)) return Step::TrackEnd;
            const uint32_t rest = event->metaLength - event->metaKept;
            if (rest > 0 && std::fseek(file_, static_cast<long>(rest), SEEK_CUR) != 0) return Step::TrackEnd;
            return Step::Event;
        }
        // Other system messages carry no data bytes here.
        return Step::Event;
    }

private:
    std::FILE* file_;
    long chunkEnd_ = 0;
    uint32_t tick_ = 0;
    uint8_t runningStatus_ = 0;
};

}  // namespace

uint32_t ReadMidiVarLen(std::FILE* file) {
    uint32_t value = 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        // The bytes 81 48 give 1 x 128 + 72 = 200.
        value = (value << 7) | static_cast<uint32_t>(c & 0x7F);
        if ((c & 0x80) == 0) break;
    }
    return value;
}

namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 quarter notes a minute

// Sorts a map by tick keeping file order among equal ticks, keeps the first entry of each tick, and
// lets the first entry hold from tick 0.
template <typename Change>
void SettleMap(std::vector<Change>* changes) {
    // The sort must be stable: std::unique keeps the first entry of each run of equal ticks, which
    // is the earliest in the file only if equal ticks kept their order.
    std::stable_sort(changes->begin(), changes->end(),
                     [](const Change& a, const Change& b) { return a.tick < b.tick; });
    changes->erase(std::unique(changes->begin(), changes->end(),
                               [](const Change& a, const Change& b) { return a.tick == b.tick; }),
                   changes->end());
    // Leaves no stretch before the first change without a tempo or metre.
    if (!changes->empty()) changes->front().tick = 0;
}

// The quarter notes of a bar of the metre.
double QuartersPerBar(uint16_t numerator, uint16_t denominator) {
    // 6/8 gives 3 quarters and 4/4 gives 4. The 0 for a missing denominator makes the bar walk
    // stop.
    return denominator == 0 ? 0.0 : 4.0 * numerator / denominator;
}

}  // namespace

double MidiTickSeconds(const MidiFileSummary& summary, uint32_t tick) {
    // A time code division fixes the length of a tick, so the tempo map is not used.
    if (summary.ticksPerSecond != 0) return static_cast<double>(tick) / summary.ticksPerSecond;
    if (summary.ticksPerQuarter == 0) return 0.0;
    double seconds = 0.0;
    uint32_t from = 0;
    uint32_t micros = summary.tempos.empty() ? kDefaultMicrosPerQuarter : summary.tempos.front().microsPerQuarter;
    // Adds up the stretches between tempo changes, each at the tempo before the change. With 480
    // ticks a quarter, 500000 from tick 0 and 250000 from tick 960, tick 1440 is 1.0 + 0.25 = 1.25
    // s. The map must be ascending, since the tick differences are unsigned.
    for (const MidiTempoChange& change : summary.tempos) {
        // Stopping at a change on or after the tick keeps tick - from below from wrapping.
        if (change.tick >= tick) break;
        seconds += static_cast<double>(change.tick - from) * micros / 1e6 / summary.ticksPerQuarter;
        from = change.tick;
        micros = change.microsPerQuarter;
    }
    return seconds + static_cast<double>(tick - from) * micros / 1e6 / summary.ticksPerQuarter;
}

const char* ReadMidiFileSummary(std::FILE* file, MidiFileSummary* summary) {
    *summary = MidiFileSummary{};
    if (const char* key = ReadHeader(file, summary); key != nullptr) return key;
    TrackWalk walk(file);
    RawEvent event{};
    // The index counts MTrk chunks only. Index 0 is the track whose notes are left out, here and
    // in PlayMidiFileEvents alike.
    for (uint32_t track = 0; walk.NextTrack(); ++track) {
        Step step;
        while ((step = walk.Next(&event)) == Step::Event) {
            const uint8_t kind = event.status & 0xF0;
            if ((kind == 0x80 || kind == 0x90) && track > 0) {
                summary->latestNoteTick = std::max(summary->latestNoteTick, event.tick);
                // A note-on with velocity 0 is a note-off: it moves the latest tick but is not
                // counted as a note.
                if (kind == 0x90 && event.data[1] != 0) ++summary->noteCount;
            } else if (event.status == 0xFF && event.metaType == 0x51 && event.metaLength == 3) {
                const uint32_t micros = BigEndian(event.meta, 3);
                // A tempo of 0 microseconds has no meaning and is passed over.
                if (micros == 0) continue;
                // Still 0 means no tempo was met yet, so this keeps the first in file order, while
                // the map is later sorted across tracks. 500000 microseconds give 120.
                if (summary->tempo == 0.0f) summary->tempo = static_cast<float>(60000000.0 / micros);
                summary->tempos.push_back({event.tick, micros});
            } else if (event.status == 0xFF && event.metaType == 0x58 && event.metaLength == 4 && track == 0) {
                const uint16_t numerator = event.meta[0];
                // The file stores the denominator as a power of two: 3 means 8. Exponents from 16
                // on would not fit 16 bits and become 0, which keeps the entry out of the map.
                const auto denominator = static_cast<uint16_t>(event.meta[1] < 16 ? 1u << event.meta[1] : 0u);
                if (summary->numerator == 0) {
                    summary->numerator = numerator;
                    summary->denominator = denominator;
                    if (!TimeSig(numerator, denominator).IsSupported()) return kMidiBadTimeSigKey;
                }
                // A later metre the Fep cannot take still gives its bars their length.
                if (numerator != 0 && denominator != 0) summary->metres.push_back({event.tick, numerator, denominator});
            }
        }
        if (step == Step::Failed) return kMidiBadFileKey;
    }
    if (summary->tempo == 0.0f) summary->tempo = 120.0f;
    if (summary->numerator == 0) {
        summary->numerator = 4;
        summary->denominator = 4;
    }
    if (summary->tempos.empty()) summary->tempos.push_back({0, kDefaultMicrosPerQuarter});
    if (summary->metres.empty()) summary->metres.push_back({0, summary->numerator, summary->denominator});
    // Runs after the defaults are added, so both maps have a first entry for the code below and
    // for the bar walk.
    SettleMap(&summary->tempos);
    SettleMap(&summary->metres);
    // The first metre of the map is the one the Fep takes, even where two share tick 0.
    summary->metres.front().numerator = summary->numerator;
    summary->metres.front().denominator = summary->denominator;
    return nullptr;
}

MidiImportBars MidiImportBarsFor(const MidiFileSummary& summary, float lengthSeconds) {
    MidiImportBars bars;
    if (summary.denominator == 0 || !(summary.tempo > 0.0f)) return bars;
    const double quarters = QuartersPerBar(summary.numerator, summary.denominator);
    const TimeSig metre(summary.numerator, summary.denominator);
    if (summary.ticksPerSecond != 0 || summary.ticksPerQuarter == 0 || summary.metres.empty()) {
        bars.length = static_cast<float>(quarters * 60.0 / summary.tempo);
        // Adding 0.995 before truncating gives a remainder its own bar once it reaches 0.005 of a
        // bar. With 2 s bars, 10 s gives 5.995 and so 5 bars, while 10.02 s gives 6.005 and so 6.
        const double count = lengthSeconds / static_cast<double>(bars.length) + 0.995;
        const double fitting = std::floor(kMidiImportMaxSeconds / static_cast<double>(bars.length));
        const double most = std::min<double>(kMidiImportMaxBars, fitting);
        // Also holds a NaN or infinite length (a division of ticks far past the tempo's) to the most.
        bars.count = !(count < most) ? static_cast<uint32_t>(most) : static_cast<uint32_t>(count);
        for (uint32_t k = 1; k <= bars.count; ++k) bars.lines.push_back(static_cast<float>(k * static_cast<double>(bars.length)));
    } else {
        // Bars walked in ticks: each takes the metre in force at its start.
        double start = 0.0;
        // Index of the first metre not yet taken; entry 0 is in force from the start.
        size_t next = 1;
        uint16_t numerator = summary.metres.front().numerator;
        uint16_t denominator = summary.metres.front().denominator;
        while (bars.lines.size() < kMidiImportMaxBars) {
            while (next < summary.metres.size() && summary.metres[next].tick <= start) {
                numerator = summary.metres[next].numerator;
                denominator = summary.metres[next].denominator;
                ++next;
            }
            const double barTicks = QuartersPerBar(numerator, denominator) * summary.ticksPerQuarter;
            // The subtraction is in double, so it may go below 0 once start has passed the latest
            // note. A bar of 0 ticks must stop the walk, as start would no longer advance.
            if (!(barTicks > 0.0) || summary.latestNoteTick - start < 0.005 * barTicks) break;
            double end = start + barTicks;
            // In 4/4 at 480 ticks a quarter a bar has 1920 ticks; a metre change at tick 960 ends
            // the first bar there, and the next bar starts in the new metre.
            if (next < summary.metres.size() && summary.metres[next].tick < end) end = summary.metres[next].tick;
            // Capped because converting a double beyond the 32-bit range is undefined.
            const auto endTick = static_cast<uint32_t>(std::min(end + 0.5, 4294967295.0));
            const double endSeconds = MidiTickSeconds(summary, endTick);
            if (!(endSeconds <= kMidiImportMaxSeconds)) break;
            bars.lines.push_back(static_cast<float>(endSeconds));
            // Carries on from the unrounded end, so that rounding errors do not add up over bars
            // of fractional tick length.
            start = end;
        }
        bars.count = static_cast<uint32_t>(bars.lines.size());
        // Without bars, the length is that of one full bar in the first metre, so that a tempo can
        // still be worked out.
        bars.length = bars.count > 0 ? bars.lines.front()
                                     : static_cast<float>(MidiTickSeconds(summary, static_cast<uint32_t>(
                                                                                       quarters * summary.ticksPerQuarter)));
    }
    // Uses the first metre's beats against the first bar's length: four beats in 2 s give 120.
    bars.fepTempo = bars.length > 0.0f ? static_cast<float>(metre.BeatsPerBar() * 60.0 / bars.length) : 0.0f;
    return bars;
}

const char* PlayMidiFileEvents(std::FILE* file, const MidiFileSummary& summary, float end, MidiImportSink sink,
                               void* context) {
    MidiFileSummary header;
    // Read again to check it and to put the stream at the first chunk; its values are dropped, and
    // times come from the caller's settled summary.
    if (const char* key = ReadHeader(file, &header); key != nullptr) return key;
    TrackWalk walk(file);
    RawEvent raw{};
    for (uint32_t track = 0; walk.NextTrack(); ++track) {
        MidiImportEvent event{};
        event.track = track;
        if (track > 0) {
            event.kind = MidiImportEventKind::TrackStart;
            // Sent before any event of the track, so the sink can reset what it keeps per track.
            // Track 0 gets none, though its names are still handed on.
            sink(event, context);
        }
        Step step;
        while ((step = walk.Next(&raw)) == Step::Event) {
            event.seconds = static_cast<float>(MidiTickSeconds(summary, raw.tick));
            event.channel = raw.status & 0x0F;
            event.key = raw.data[0];
            event.value = raw.data[1];
            event.name = nullptr;
            const uint8_t kind = raw.status & 0xF0;
            if (raw.status == 0xFF && raw.metaType == 0x03) {
                char text[kTrackNameBytes + 1];
                std::memcpy(text, raw.meta, raw.metaKept);
                // At most 255 bytes are kept, so the terminator fits the 256-byte buffer.
                text[raw.metaKept] = '\0';
                event.kind = MidiImportEventKind::Name;
                event.name = TextToUnicode(text, 0, 0);
                sink(event, context);
                continue;
            }
            if (raw.status < 0xF0 && kind == 0xC0) {
                event.kind = MidiImportEventKind::Name;
                // Programs are stored from 0 in the file, while the name list is asked with
                // numbers from 1.
                event.name = GMInstrumentName(raw.data[0] + 1);
                sink(event, context);
                continue;
            }
            // Placed after both name cases, so that track 0 still delivers names; from here on
            // only channel events of later tracks pass.
            if (track == 0 || raw.status >= 0xF0) continue;
            if (kind == 0x90 && raw.data[1] > 0) {
                // Tested before the time is bounded below; otherwise late notes would all pile up
                // at end. Their note-offs are still sent, at end.
                if (event.seconds > end) continue;  // past the last bar line
                event.kind = MidiImportEventKind::NoteOn;
            } else if (kind == 0x80 || kind == 0x90) {
                event.kind = MidiImportEventKind::NoteOff;
                event.value = 0;
            } else if (kind == 0xA0) {
                event.kind = MidiImportEventKind::PolyPressure;
            } else if (kind == 0xE0) {
                event.kind = MidiImportEventKind::PitchBend;
                // The low 7 bits come first: data bytes 0 and 64 give 8192, the middle of the
                // range.
                event.bend = static_cast<uint16_t>(raw.data[0] + 128 * raw.data[1]);
            } else {
                // Control changes and channel pressure are read by the walk but not handed on.
                continue;
            }
            event.seconds = std::min(event.seconds, end);
            sink(event, context);
        }
        // Events up to the damaged place have already reached the sink, so the caller has to deal
        // with a partial import.
        if (step == Step::Failed) return kMidiBadFileKey;
    }
    return nullptr;
}
