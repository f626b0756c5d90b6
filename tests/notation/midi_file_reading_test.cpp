// Reading standard MIDI files for the import, on byte fixtures written here and on a file written by
// python3's mido: the message key of each refused file, the first tempo and track 0's first metre, the
// bars they give, running status into the next track, time code, note-offs by velocity 0, notes past
// the last bar line, program names, and files whose length fields reach past their end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "general_midi_fixture.h"
#include "notation/midi_file_reading.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the 14-byte "MThd" chunk with its numbers big-endian. length changes the length field
// alone; the body stays six bytes, so a test can state a false length. The two division bytes are
// given raw because they have two readings: 0x01, 0xE0 is 480 ticks a quarter, while a first byte
// with its high bit set means time code.
Bytes Header(uint16_t format, uint16_t tracks, uint8_t division0, uint8_t division1, uint32_t length = 6) {
    Bytes b = {'M', 'T', 'h', 'd', uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
               uint8_t(length), uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
               division0, division1};
    return b;
}

// An "MTrk" chunk around the events; length overrides the true length when given.
Bytes Track(const Bytes& events, int64_t length = -1) {
    // A negative length stands for "use the true size", which leaves 0 free as a real override.
    // The event bytes are not padded or cut to match, so 100000 over seven bytes makes a chunk
    // that claims far more than the file holds.
    const uint32_t n = length < 0 ? static_cast<uint32_t>(events.size()) : static_cast<uint32_t>(length);
    Bytes b = {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    b.insert(b.end(), events.begin(), events.end());
    return b;
}

Bytes JoinParts(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Delta time 0 followed by the end-of-track meta event. On its own in Track() it makes a valid
// empty track.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// A copy of one event handed to the callback. It owns its name text, so the comparisons after the
// pass do not depend on how long the event's pointer stays good.
struct Seen {
    MidiImportEventKind kind;
    uint32_t track;
    // Counted from 0, so the status byte 0x99 gives 9, the channel that musicians call 10.
    uint8_t channel;
    uint8_t key;
    uint8_t value;
    // The 14-bit bend with the low seven bits sent first: bytes 0x00, 0x40 give 0x40 * 128 + 0 =
    // 8192, the centre.
    uint16_t bend;
    float seconds;
    std::u16string name;
};

// The context must be the address of a std::vector<Seen>, since the cast is unchecked. A null name
// becomes an empty string, because building a std::u16string from a null pointer is undefined.
void Collect(const MidiImportEvent& e, void* context) {
    static_cast<std::vector<Seen>*>(context)->push_back(
        {e.kind, e.track, e.channel, e.key, e.value, e.bend, e.seconds, e.name != nullptr ? e.name : u""});
}

// The fixture owns one open stream at a time. Opening another file closes the last one, so a
// pointer from an earlier Open or ReadAll is dead after the next call, and tests must not close it
// themselves.
class MidiFileReading : public testing::Test {
protected:
    void SetUp() override {
        UseFixtureList();
        folder_ = FreshTestFolder("midi_reading");
    }
    void TearDown() override {
        if (file_ != nullptr) std::fclose(file_);
        // The environment belongs to the whole process, so a value left here would reach the tests
        // that run afterwards.
        unsetenv("KORVO_RESOURCES");
    }
    // Each call reuses the same file name in the test folder, so a test that loops over cases
    // holds just the latest one on disk.
    std::FILE* Open(const Bytes& bytes) {
        const std::string path = folder_ + "/file.mid";
        WriteRawFile(path, bytes);
        return OpenPath(path);
    }
    // If the open fails, file_ becomes null and TearDown has nothing to close. Callers get the
    // null back and must check it before reading.
    std::FILE* OpenPath(const std::string& path) {
        if (file_ != nullptr) std::fclose(file_);
        file_ = std::fopen(path.c_str(), "rb");
        return file_;
    }
    // Summary, bars for the latest note, and the second pass's events, expecting both passes to succeed.
    std::vector<Seen> ReadAll(const Bytes& bytes, MidiFileSummary* summary, MidiImportBars* bars) {
        // Follows the import's order: the first pass fills the summary, the summary gives the
        // bars, and the bars give the end time for the second pass. Both passes get the same
        // stream with no rewind between them, so the second must find its own starting place. The
        // checks are EXPECTs because ASSERT cannot be used in a function that returns a value.
        std::FILE* file = Open(bytes);
        std::vector<Seen> seen;
        EXPECT_EQ(ReadMidiFileSummary(file, summary), nullptr) << "a good file was refused";
        const auto length = static_cast<float>(MidiTickSeconds(*summary, summary->latestNoteTick));
        *bars = MidiImportBarsFor(*summary, length);
        // Count times length is the time of the last bar line in seconds, the limit past which
        // notes are not started.
        EXPECT_EQ(PlayMidiFileEvents(file, *summary, bars->count * bars->length, Collect, &seen), nullptr)
            << "the second pass failed on a good file";
        return seen;
    }
    std::string folder_;
    std::FILE* file_ = nullptr;
};

}  // namespace

// A null result means the file was accepted, so the check is on the returned key itself.
// EXPECT_STREQ compares the text and also copes with a null, which it reports as a failure.
TEST_F(MidiFileReading, RefusedFilesGiveTheirMessageKey) {
    const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x00};
    // The cases separate "not MIDI at all" from "MIDI but broken": the RIFF bytes are as long as a
    // full header but lack the "MThd" tag, while the cut header has the tag and stops after six
    // bytes. 0x3C is a data byte with no status before it to run on, and 0x80 has the high bit
    // that a key may not have. In the metre event the denominator is a power of two, so 0x05, 0x02
    // is 5 over 2^2.
    const struct {
        const char* what;
        Bytes bytes;
        const char* key;
    } cases[] = {
        {"an empty file", {}, "ER_notmidi"},
        {"a RIFF file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}, "ER_notmidi"},
        {"a cut header", {'M', 'T', 'h', 'd', 0, 0}, "ER_badmidi"},
        {"format 0", JoinParts({Header(0, 1, 0, 96), Track(note)}), "ER_DLbadmiditype"},
        {"format 2", JoinParts({Header(2, 1, 0, 96), Track(note)}), "ER_DLbadmiditype"},
        {"a header length of 7", JoinParts({Header(1, 1, 0, 96, 7), Track(note)}), "ER_badmidi"},
        {"no tracks", JoinParts({Header(1, 0, 0, 96), Track(note)}), "ER_badmidi"},
        {"data before any status", JoinParts({Header(1, 1, 0, 96), Track({0x00, 0x3C, 0x40})}), "ER_badmidi"},
        {"a key of 0x80", JoinParts({Header(1, 2, 0, 96), Track(kEnd), Track({0x00, 0x90, 0x80, 0x40})}), "ER_badmidi"},
        {"5/4 in track 0", JoinParts({Header(1, 1, 0, 96), Track({0x00, 0xFF, 0x58, 0x04, 0x05, 0x02, 0x18, 0x08})}),
         "ER_DLBadTimeSig"},
    };
    for (const auto& c : cases) {
        MidiFileSummary summary;
        std::FILE* file = Open(c.bytes);
        ASSERT_NE(file, nullptr);
        const char* key = ReadMidiFileSummary(file, &summary);
        EXPECT_STREQ(key, c.key) << c.what << " gave the wrong refusal";
    }
}

TEST_F(MidiFileReading, FirstTempoAndTrackZerosFirstMetreMakeTheBars) {
    // Delta times hold seven bits a byte, with the high bit set on every byte but the last: 0x83,
    // 0x60 is 3 * 128 + 96 = 480.
    const Bytes notes = {0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x00};  // a quarter at 480 ticks
    // The tempo is three big-endian bytes of microseconds per quarter: 0x07A120 is 500000, and
    // 60000000 / 500000 = 120 quarters a minute.
    const Bytes tempo500000 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    // The second data byte is the power of two of the denominator, so 0x06, 0x03 is 6 over 2^3, or
    // 6/8.
    const Bytes metre68 = {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x24, 0x08};
    const Bytes metre34 = {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08};
    // Zero microseconds per quarter has no finite tempo, so the reader must go on to the next
    // tempo event, here 60.
    const Bytes tempoZero = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00};
    const Bytes tempo60 = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
    auto with = [](std::initializer_list<Bytes> parts) {
        Bytes events = JoinParts(parts);
        events.insert(events.end(), kEnd.begin(), kEnd.end());
        return events;
    };
    // barLength is in seconds. At 120 quarters a minute a 6/8 bar is three quarters, 1.5 s.
    // fepTempo counts the metre's beats instead: two dotted quarters in 1.5 s make 80 a minute,
    // while in 4/4 and 3/4 it equals the quarter tempo.
    const struct {
        const char* what;
        Bytes file;
        float tempo;
        uint16_t numerator, denominator;
        float barLength, fepTempo;
    } cases[] = {
        {"no tempo, no metre", JoinParts({Header(1, 2, 0x01, 0xE0), Track(kEnd), Track(with({notes}))}), 120.0f, 4, 4,
         2.0f, 120.0f},
        {"500000 us in 6/8", JoinParts({Header(1, 2, 0x01, 0xE0), Track(with({metre68, tempo500000})), Track(with({notes}))}),
         120.0f, 6, 8, 1.5f, 80.0f},
        {"a tempo in track 1 counts; a later one and a track-1 metre do not",
         JoinParts({Header(1, 3, 0x01, 0xE0), Track(kEnd), Track(with({tempo60, metre34, notes})),
               Track(with({tempo500000, notes}))}),
         60.0f, 4, 4, 4.0f, 60.0f},
        {"a second metre in track 0 is ignored",
         JoinParts({Header(1, 2, 0x01, 0xE0), Track(with({metre34, metre68})), Track(with({notes}))}), 120.0f, 3, 4,
         1.5f, 120.0f},
        {"a zero tempo is passed over", JoinParts({Header(1, 2, 0x01, 0xE0), Track(with({tempoZero, tempo60})), Track(with({notes}))}),
         60.0f, 4, 4, 4.0f, 60.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MidiFileSummary summary;
        MidiImportBars bars;
        ReadAll(c.file, &summary, &bars);
        EXPECT_FLOAT_EQ(summary.tempo, c.tempo) << "wrong import tempo";
        EXPECT_EQ(summary.numerator, c.numerator) << "wrong metre";
        EXPECT_EQ(summary.denominator, c.denominator) << "wrong metre";
        EXPECT_NEAR(bars.length, c.barLength, 1e-5) << "wrong bar length";
        EXPECT_NEAR(bars.fepTempo, c.fepTempo, 1e-3) << "wrong Fep tempo";
        EXPECT_EQ(bars.count, 1u) << "one quarter note needs one bar";
    }
}

// With 480 ticks a quarter and no tempo event, the default 120 applies: 960 ticks last a second
// and a 4/4 bar lasts 2 s.
TEST_F(MidiFileReading, EventsComeAtTheirTimesWithinTheBars) {
    // Track 1 ends with a note-on whose status the next track's first event reuses.
    const Bytes track1 = {0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd',  // name
                          0x00, 0xC0, 0x00,                             // program 0
                          0x00, 0x91, 0x3C, 0x50,                       // note-on, channel 1
                          0x83, 0x60, 0x3C, 0x00,                       // running status: velocity 0 ends it
                          0x00, 0xA1, 0x3C, 0x22,                       // key pressure
                          0x00, 0xE1, 0x00, 0x40,                       // pitch bend centre
                          0x00, 0x99, 0x24, 0x70};                      // a drum note on channel 10
    // The first event has no status byte and takes 0x99 from the end of track 1, so it must come
    // out as a note-on on channel 9. Its delta counts from this track's own start: 0x87, 0x40 is 7
    // * 128 + 64 = 960. The next delta is 6724, which gives tick 7684, or about 8.004 s.
    const Bytes track2 = {0x87, 0x40, 0x26, 0x60,                       // running status across tracks, tick 960
                          0xB4, 0x44, 0x80, 0x26, 0x00,                 // note-off just past 8 s (tick 7684)
                          0x00, 0x90, 0x40, 0x40,                       // note-on there, past the last bar line
                          0x00, 0xFF, 0x2F, 0x00};
    const Bytes file = JoinParts({Header(1, 3, 0x01, 0xE0), Track({0x00, 0xC0, 0x05, 0x00, 0xFF, 0x2F, 0x00}),
                             Track(track1), Track(track2)});
    MidiFileSummary summary;
    MidiImportBars bars;
    const std::vector<Seen> seen = ReadAll(file, &summary, &bars);
    // 8.004 s is about 4.002 bars of 2 s. The assertion stops the test here because the end time
    // below rests on there being four bars.
    ASSERT_EQ(bars.count, 4u) << "a remainder under 0.005 of a bar after four 2 s bars made a bar";
    const float end = 8.0f;
    using K = MidiImportEventKind;
    // Events come track by track, so the time falls back to 0 at track 2. The note-off at 8.004 s
    // is pulled back to the last bar line, while the note-on at the same tick is left out, which
    // the size check below would catch.
    const std::vector<Seen> expected = {
        {K::Name, 0, 0, 5, 0, 0, 0.0f, u"Unknown"},  // program 6 is not in the list
        {K::TrackStart, 1, 0, 0, 0, 0, 0.0f, u""},
        {K::Name, 1, 15, 0, 0, 0, 0.0f, u"Lead"},
        {K::Name, 1, 0, 0, 0, 0, 0.0f, u"Acoustic Grand Piano"},
        {K::NoteOn, 1, 1, 0x3C, 0x50, 0, 0.0f, u""},
        {K::NoteOff, 1, 1, 0x3C, 0, 0, 0.5f, u""},
        {K::PolyPressure, 1, 1, 0x3C, 0x22, 0, 0.5f, u""},
        {K::PitchBend, 1, 1, 0x00, 0x40, 8192, 0.5f, u""},
        {K::NoteOn, 1, 9, 0x24, 0x70, 0, 0.5f, u""},
        {K::TrackStart, 2, 0, 0, 0, 0, 0.0f, u""},
        {K::NoteOn, 2, 9, 0x26, 0x60, 0, 1.0f, u""},
        {K::NoteOff, 2, 0, 0x26, 0, 0, end, u""},
    };
    // Must stop on a mismatch, as the loop indexes expected by the positions in seen.
    ASSERT_EQ(seen.size(), expected.size()) << "the wrong number of events was handed on";
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].kind, expected[i].kind) << "wrong event kind";
        EXPECT_EQ(seen[i].track, expected[i].track) << "wrong track";
        // Name rows are compared by kind, track and text; the channel and key written in them are
        // not checked.
        if (expected[i].kind == K::Name) {
            EXPECT_EQ(seen[i].name, expected[i].name) << "wrong name";
            continue;
        }
        if (expected[i].kind == K::TrackStart) continue;
        EXPECT_EQ(seen[i].channel, expected[i].channel) << "wrong channel";
        EXPECT_EQ(seen[i].key, expected[i].key) << "wrong key";
        // A bend is checked by its joined 14-bit value, so the value column of that row is not
        // compared.
        if (expected[i].kind == K::PitchBend) EXPECT_EQ(seen[i].bend, expected[i].bend) << "wrong bend";
        else EXPECT_EQ(seen[i].value, expected[i].value) << "wrong velocity or pressure";
        EXPECT_NEAR(seen[i].seconds, expected[i].seconds, 1e-5) << "wrong time";
    }
}

TEST_F(MidiFileReading, TimeCodeAndUnroundedTempoGiveNoteTimes) {
    // The delta 0x8B, 0x5C is 11 * 128 + 92 = 1500.
    const Bytes note = {0x8B, 0x5C, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};  // tick 1500
    MidiFileSummary summary;
    MidiImportBars bars;
    // 25 frames of 40 ticks: 1000 ticks a second whatever the tempo.
    std::vector<Seen> seen =
        ReadAll(JoinParts({Header(1, 2, 0xE7, 0x28), Track({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
                      Track(note)}),
                &summary, &bars);
    EXPECT_EQ(summary.ticksPerSecond, 1000u);
    // seen[0] is the start of track 1 and seen[1] its note-on, so two events are needed before
    // indexing.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_NEAR(seen[1].seconds, 1.5f, 1e-5) << "time code ticks were not taken as milliseconds";
    // Bars still come from the tempo event: 1000000 microseconds per quarter gives four quarters
    // of 1 s, although the ticks no longer depend on it.
    EXPECT_NEAR(bars.length, 4.0f, 1e-5) << "the bars do not follow the tempo under time code";

    // 461539 us per quarter is 129.99985 quarters a minute: the note at bar 2's line must stay on it.
    const Bytes barNote = {0x87, 0x40, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};  // tick 960
    seen = ReadAll(JoinParts({Header(1, 2, 0x00, 0xF0), Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0x0B, 0x23, 0x00, 0xFF, 0x2F, 0x00}),
                         Track(barNote)}),
                   &summary, &bars);
    ASSERT_GE(seen.size(), 2u);
    // With 240 ticks a quarter, tick 960 is four quarters, exactly one 4/4 bar. The expected time
    // is the computed bar length rather than a literal, so the test fails if notes and bars are
    // worked out from differently rounded tempos.
    EXPECT_NEAR(seen[1].seconds, bars.length, 1e-5) << "the note drifted off its bar line";
}

// Damage that runs past the end of a track or file ends the reading without a refusal, unlike the
// bad key byte tested above. Both passes must return null, and notes read before the break must
// still be handed on.
TEST_F(MidiFileReading, HostileLengthsEndTheReadingEarly) {
    const Bytes conductor = Track(kEnd);
    // Except for the first, the broken tracks state their true size, so the bad length or cut lies
    // inside the track. In "a cut note" the second note-on lacks its velocity and must not be
    // counted. The last two tails hold no usable second track, though the header promises two, and
    // expect no notes.
    const struct {
        const char* what;
        Bytes tail;
        size_t noteOns;
    } cases[] = {
        {"a track length past the end", Track({0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C}, 100000), 1},
        {"a meta length past the end", Track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'x'}), 1},
        {"an endless length", Track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 1},
        {"an unfinished system exclusive", Track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0x02, 0x03}), 1},
        {"a cut note", Track({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3E}), 1},
        {"a cut chunk header", Bytes{'M', 'T', 'r', 'k', 0x00}, 0},
        {"a foreign chunk past the end", JoinParts({Bytes{'X', 'Y', 'Z', 'W', 0x7F, 0xFF, 0xFF, 0xFF}}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MidiFileSummary summary;
        std::FILE* file = Open(JoinParts({Header(1, 2, 0x01, 0xE0), conductor, c.tail}));
        ASSERT_EQ(ReadMidiFileSummary(file, &summary), nullptr) << "a file cut short was refused";
        std::vector<Seen> seen;
        // The end time is given directly instead of being taken from the bars. The expected notes
        // all lie at tick 0, so 100 s cannot cut them off.
        ASSERT_EQ(PlayMidiFileEvents(file, summary, 100.0f, Collect, &seen), nullptr);
        size_t noteOns = 0;
        for (const Seen& s : seen) noteOns += s.kind == MidiImportEventKind::NoteOn ? 1 : 0;
        EXPECT_EQ(noteOns, c.noteOns) << "the notes before the damage were not kept";
    }
}

TEST_F(MidiFileReading, OverlongFilesStopAtTheMostBars) {
    // This is the largest four-byte delta, 2^28 - 1. At one tick a quarter it is about 67 million
    // 4/4 bars, so the count has to be held at the limit.
    const Bytes late = {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};  // tick 268435455
    MidiFileSummary summary;
    MidiImportBars bars;
    ReadAll(JoinParts({Header(1, 2, 0x00, 0x01), Track(kEnd), Track(late)}), &summary, &bars);
    EXPECT_EQ(bars.count, kMidiImportMaxBars) << "the bar count passed the most bars a Fep holds";
}

TEST_F(MidiFileReading, AFileWrittenByMidoReadsAlike) {
    // Skips rather than fails where the interpreter or the module is absent, since mido is not
    // part of the build.
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0) GTEST_SKIP() << "python3-mido is missing";
    const std::string path = folder_ + "/mido.mid";
    // The time arguments are deltas, so the second tempo falls at tick 960. Notes 40, 43 and 47
    // start at ticks 0, 480 and 960 and end with velocity 0, while note 36 in the next track
    // starts at tick 720.
    const std::string script =
        "import mido,sys\n"
        "f=mido.MidiFile(type=1,ticks_per_beat=480)\n"
        "t0=mido.MidiTrack();f.tracks.append(t0)\n"
        "t0.append(mido.MetaMessage('time_signature',numerator=3,denominator=4,time=0))\n"
        "t0.append(mido.MetaMessage('set_tempo',tempo=400000,time=0))\n"
        "t0.append(mido.MetaMessage('set_tempo',tempo=800000,time=960))\n"
        "t1=mido.MidiTrack();f.tracks.append(t1)\n"
        "t1.append(mido.MetaMessage('track_name',name='Bass',time=0))\n"
        "t1.append(mido.Message('program_change',program=33,channel=2,time=0))\n"
        "for k in (40,43,47):\n"
        "  t1.append(mido.Message('note_on',note=k,velocity=90,channel=2,time=0))\n"
        "  t1.append(mido.Message('note_on',note=k,velocity=0,channel=2,time=480))\n"
        "t2=mido.MidiTrack();f.tracks.append(t2)\n"
        "t2.append(mido.Message('note_on',note=36,velocity=100,channel=9,time=720))\n"
        "t2.append(mido.Message('note_off',note=36,velocity=0,channel=9,time=240))\n"
        "f.save(sys.argv[1])\n";
    // The script goes into a file because its own single quotes would clash with shell quoting on
    // a command line.
    const std::string scriptPath = folder_ + "/write.py";
    std::FILE* out = std::fopen(scriptPath.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs(script.c_str(), out);
    // Closing flushes the buffered text, so it must come before python3 runs the file.
    std::fclose(out);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + scriptPath + "' '" + path + "'").c_str()), 0) << "mido failed";

    std::FILE* file = OpenPath(path);
    ASSERT_NE(file, nullptr);
    MidiFileSummary summary;
    ASSERT_EQ(ReadMidiFileSummary(file, &summary), nullptr) << "mido's file was refused";
    EXPECT_FLOAT_EQ(summary.tempo, 150.0f) << "the first tempo was not taken";
    EXPECT_EQ(summary.numerator, 3);
    EXPECT_EQ(summary.denominator, 4);
    // Three notes of 480 ticks end at 1440, later than track 2's note-off at 960.
    EXPECT_EQ(summary.latestNoteTick, 1440u);
    // Ticks 0 to 960 take 2 * 0.4 s and the last 480 take 0.8 s, so the length passed in is 1.6 s.
    // At a steady 150 the bar would be just 1.2 s.
    const MidiImportBars bars = MidiImportBarsFor(summary, static_cast<float>(MidiTickSeconds(summary, 1440)));
    EXPECT_EQ(bars.count, 1u) << "three quarters make one 3/4 bar";
    // The tempo halves at tick 960, so the bar's last quarter lasts 0.8 s: 0.4 + 0.4 + 0.8.
    EXPECT_NEAR(bars.length, 1.6f, 1e-5) << "the tempo change inside the bar was not followed";
    std::vector<Seen> seen;
    ASSERT_EQ(PlayMidiFileEvents(file, summary, bars.count * bars.length, Collect, &seen), nullptr);
    std::vector<std::pair<uint8_t, float>> ons;
    std::vector<std::u16string> names;
    for (const Seen& s : seen) {
        if (s.kind == MidiImportEventKind::NoteOn) ons.emplace_back(s.key, s.seconds);
        if (s.kind == MidiImportEventKind::Name) names.push_back(s.name);
    }
    // The order is by track and not by time, so key 36 comes last although it sounds before 47:
    // tick 720 is 1.5 quarters of 0.4 s, or 0.6 s.
    const std::vector<std::pair<uint8_t, float>> expectedOns = {{40, 0.0f}, {43, 0.4f}, {47, 0.8f}, {36, 0.6f}};
    ASSERT_EQ(ons.size(), expectedOns.size()) << "mido's notes were not all read";
    for (size_t i = 0; i < ons.size(); ++i) {
        EXPECT_EQ(ons[i].first, expectedOns[i].first) << "note " << i;
        EXPECT_NEAR(ons[i].second, expectedOns[i].second, 1e-5) << "note " << i << " at the wrong time";
    }
    // The track name comes before the program name, as in the file. Track 2 has neither a name nor
    // a program change and adds nothing.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Bass", u"Electric Bass"})) << "names or programs were lost";
}
