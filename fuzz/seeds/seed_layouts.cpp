// Seeds built byte by byte from their formats' layouts: WAVE in its common shapes, standard MIDI
// files, vocal-synthesiser projects, FepScript packages, string tables, timbre training data, pitch
// guides, the chord database's JSON and CSV sources and FepLink's region archive.
#include "seeds/seed_corpus.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "notation/chords/guitar_chord.h"
#include "notation/chords/guitar_chord_database.h"
#include "platform/system_string.h"

namespace {

// A RIFF/WAVE file: tag 1 PCM, 3 float or 0xFFFE extensible (PCM inside); with fact a "fact" chunk.
std::vector<uint8_t> Wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, bool fact) {
    const uint32_t blockAlign = channels * bits / 8u;
    std::vector<uint8_t> samples(static_cast<size_t>(frames) * blockAlign);
    for (uint32_t i = 0; i < frames; ++i) {
        const double value = std::sin(2.0 * M_PI * 440.0 * i / rate) * 0.5;
        for (uint16_t c = 0; c < channels; ++c) {
            uint8_t* at = samples.data() + static_cast<size_t>(i) * blockAlign + c * (bits / 8u);
            // Copies four bytes whatever bits says, so tag 3 has to come with 32 bits.
            if (tag == 3) {
                const float f = static_cast<float>(value);
                std::memcpy(at, &f, 4);
                continue;
            }
            // Scales to the 32-bit range, so that each integer width below takes its bytes from
            // the top of the same number.
            const int32_t full = static_cast<int32_t>(value * 2147483647.0);
            // Eight-bit WAVE samples are unsigned with silence at 128; at half amplitude they stay
            // within 64 to 191.
            if (bits == 8) {
                at[0] = static_cast<uint8_t>((full >> 24) + 128);
                continue;
            }
            // Writes the top bits of full, low byte first: 16-bit samples shift by 16 and 24,
            // 24-bit ones by 8, 16 and 24.
            for (uint32_t b = 0; b < bits / 8u; ++b) at[b] = static_cast<uint8_t>(full >> (32 - bits + 8 * b));
        }
    }
    SeedBytes format;
    format.U16(tag).U16(channels).U32(rate).U32(rate * blockAlign).U16(blockAlign).U16(bits);
    // The size field 22 counts what follows it: 2 bytes of valid bits, 4 of mask and 16 of GUID,
    // which makes the format chunk 40 bytes instead of 16.
    if (tag == 0xFFFE) {
        // cbSize, valid bits, channel mask, then the PCM sub-format GUID.
        format.U16(22).U16(bits).U32(channels == 2 ? 3 : 4).U32(1).U32(0x00100000).U32(0xAA000080).U32(0x719B3800);
    } else if (tag == 3) {
        format.U16(0);
    }
    SeedBytes body;
    body.Text("WAVE").Text("fmt ").U32(static_cast<uint32_t>(format.bytes.size()));
    body.bytes.insert(body.bytes.end(), format.bytes.begin(), format.bytes.end());
    if (fact) body.Text("fact").U32(4).U32(frames);
    body.Text("data").U32(static_cast<uint32_t>(samples.size()));
    body.bytes.insert(body.bytes.end(), samples.begin(), samples.end());
    // An odd data chunk gets a pad byte that the RIFF size counts but the data size does not: 63
    // one-byte samples report 63 and take 64.
    if (samples.size() % 2 != 0) body.U8(0);
    SeedBytes file;
    // The body already starts with "WAVE", so its length is what the RIFF size has to hold:
    // everything after that field.
    file.Text("RIFF").U32(static_cast<uint32_t>(body.bytes.size()));
    file.bytes.insert(file.bytes.end(), body.bytes.begin(), body.bytes.end());
    return file.bytes;
}

// A MIDI variable-length quantity.
void VarLen(SeedBytes* b, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    // Collects seven-bit groups lowest first, then writes them highest first with the top bit set
    // on all but the last: 240 becomes 81 70. The body runs at least once, so 0 still writes one
    // byte.
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) b->U8(groups[--n] | 0x80);
    b->U8(groups[0]);
}

// An "MTrk" chunk of the events (delta times included).
void Track(SeedBytes* file, const SeedBytes& events) {
    file->Text("MTrk").U32Be(static_cast<uint32_t>(events.bytes.size()));
    file->bytes.insert(file->bytes.end(), events.bytes.begin(), events.bytes.end());
}

// The denominator is given as a power of two: 3 and 2 mean 3/4, 6 and 3 mean 6/8.
SeedBytes TempoTrack(uint8_t numerator, uint8_t denominatorPower, uint32_t microsecondsPerQuarter) {
    SeedBytes t;
    t.U8(0).U8(0xFF).U8(0x58).U8(4).U8(numerator).U8(denominatorPower).U8(24).U8(8);
    // The tempo takes three bytes, high byte first: 500000 (120 quarters a minute) is 07 A1 20.
    t.U8(0).U8(0xFF).U8(0x51).U8(3).U8(microsecondsPerQuarter >> 16).U8(microsecondsPerQuarter >> 8).U8(
        microsecondsPerQuarter);
    t.U8(0).U8(0xFF).U8(0x2F).U8(0);
    return t;
}

// A track named name on channel, program, playing the notes one after the other, each ticks long.
SeedBytes NoteTrack(const std::string& name, uint8_t channel, uint8_t program, std::initializer_list<uint8_t> notes,
                    uint32_t ticks) {
    SeedBytes t;
    // The name's length goes into one byte without VarLen, so the name has to stay below 128
    // bytes.
    t.U8(0).U8(0xFF).U8(0x03).U8(static_cast<uint8_t>(name.size())).Text(name);
    t.U8(0).U8(0xC0 | channel).U8(program);
    for (uint8_t note : notes) {
        // Delta 0 starts each note at the moment the one before ended; the status byte written
        // here is also the running status that the note's end relies on.
        t.U8(0).U8(0x90 | channel).U8(note).U8(100);
        VarLen(&t, ticks);
        // Running status: a note-on of velocity 0 ends the note.
        t.U8(note).U8(0);
    }
    t.U8(0).U8(0xFF).U8(0x2F).U8(0);
    return t;
}

// The header's 6 counts its three 16-bit fields. The division is ticks per quarter, so a note of
// 96 ticks at division 96 lasts one quarter.
std::vector<uint8_t> MidiFile(uint16_t format, uint16_t division, const std::vector<SeedBytes>& tracks) {
    SeedBytes file;
    file.Text("MThd").U32Be(6).U16Be(format).U16Be(static_cast<uint16_t>(tracks.size())).U16Be(division);
    for (const SeedBytes& track : tracks) Track(&file, track);
    return file.bytes;
}

// A zero-ended UTF-16LE text of a FepScript package.
void PackageText(SeedBytes* b, const std::u16string& text) { b->Wide(text).U16(0); }

// The package holds the version before the name, the reverse of the parameters. Each file is its
// byte count, its name and then its raw content.
std::vector<uint8_t> FepScriptPackage(const std::u16string& name, const std::u16string& version,
                                      const std::vector<std::pair<std::u16string, std::string>>& files) {
    SeedBytes b;
    PackageText(&b, u"Quendal FepScript");
    b.U16(1).F32(2.0f);
    PackageText(&b, version);
    PackageText(&b, name);
    for (const auto& [fileName, content] : files) {
        b.U32(static_cast<uint32_t>(content.size()));
        PackageText(&b, fileName);
        b.Text(content);
    }
    // Stands where the next file's size would be and ends the list; a file with empty content
    // would begin with the same zero.
    b.U32(0);
    return b.bytes;
}

// A UTF-16 name line of the timbre data: units, then CR LF.
void WideLine(SeedBytes* b, const std::u16string& text) { b->Wide(text).U16(13).U16(10); }

}  // namespace

std::vector<uint8_t> ToneWave(uint32_t frames) { return Wave(1, 1, 8000, 16, frames, false); }

void WriteWaveSeeds(const std::string& folder) {
    WriteSeed(folder, "pcm16_mono.wav", Wave(1, 1, 8000, 16, 64, false));
    WriteSeed(folder, "pcm24_stereo.wav", Wave(1, 2, 44100, 24, 32, false));
    WriteSeed(folder, "pcm8_mono.wav", Wave(1, 1, 11025, 8, 63, false));
    WriteSeed(folder, "pcm32_stereo_fact.wav", Wave(1, 2, 48000, 32, 16, true));
    WriteSeed(folder, "float32_mono_fact.wav", Wave(3, 1, 22050, 32, 32, true));
    WriteSeed(folder, "extensible16_stereo.wav", Wave(0xFFFE, 2, 44100, 16, 32, true));
}

void WriteMidiSeeds(const std::string& folder) {
    WriteSeed(folder, "two_tracks_3_4.mid",
              MidiFile(1, 96, {TempoTrack(3, 2, 500000), NoteTrack("Piano", 0, 0, {60, 64, 67}, 96)}));
    // The lengths 960 and 240 need two-byte delta times, while the 96 and 48 of the other seeds
    // fit in one.
    WriteSeed(folder, "strings_and_drums_6_8.mid",
              MidiFile(1, 480, {TempoTrack(6, 3, 400000), NoteTrack("Strings", 1, 48, {55, 59}, 960),
                                NoteTrack("Drums", 9, 0, {36, 38, 42}, 240)}));
    WriteSeed(folder, "format0.mid", MidiFile(0, 96, {NoteTrack("Solo", 0, 73, {72, 74}, 48)}));
}

void WriteSvpSeeds(const std::string& folder) {
    // The second tempo mark falls where the lead's second note ends: 705600000 + 1411200000 =
    // 2116800000. "Harmony" leaves out the dispColor and lyrics that "Lead Vocal" has.
    WriteSeedText(folder, "two_tracks.svp",
                  R"({"version":153,"time":{"meter":[{"index":0,"numerator":3,"denominator":4}],)"
                  R"("tempo":[{"position":0,"bpm":120.0},{"position":2116800000,"bpm":90.0}]},)"
                  R"("tracks":[{"name":"Lead Vocal","dispColor":"ff7db235","mainGroup":{"notes":[)"
                  R"({"onset":0,"duration":705600000,"pitch":60,"lyrics":"la"},)"
                  R"({"onset":705600000,"duration":1411200000,"pitch":62,"lyrics":"li"}]}},)"
                  R"({"name":"Harmony","mainGroup":{"notes":[{"onset":352800000,"duration":352800000,"pitch":55}]}}]})");
    WriteSeedText(folder, "no_tempo.svp",
                  R"({"version":113,"time":{"meter":[{"numerator":4,"denominator":4}],"tempo":[]},)"
                  R"("tracks":[{"name":"Solo","mainGroup":{"notes":[]}}]})");
}

void WriteFepScriptSeeds(const std::string& folder) {
    // Shared by both packages: its docstring says 1.2, as the first package does, while the second
    // package says 0.9.
    const std::string run = "\"\"\"\nVersion: 1.2\n\"\"\"\ndef fepscript():\n    pass\n";
    WriteSeed(folder, "one_file.fepscript", FepScriptPackage(u"Seed Script", u"1.2", {{u"run.py", run}}));
    WriteSeed(folder, "three_files.fepscript",
              FepScriptPackage(u"Seed Tools", u"0.9",
                               {{u"run.py", run}, {u"helpers.py", "def helper():\n    return 1\n"},
                                {u"notes.txt", "kept as it is\n"}}));
}

void WriteStringsSeeds(const std::string& folder) {
    // Mixes quoted and bare keys, both comment styles, escapes, a missing semicolon and a key
    // defined twice. The doubled backslashes put the escape itself into the file, not the
    // character it stands for.
    WriteSeedText(folder, "table.strings",
                  "/* A string table */\n"
                  "\"MGS_QDerror\" = \"Error\";\n"
                  "// a line comment\n"
                  "ER_DLopening = \"A file is being fepped.\\nPlease wait.\";\n"
                  "\"KEY.with-dots\" = \"Tab\\there, quote \\\" and \\U00e9\";\n"
                  "\"MISSING_SEMICOLON\" = \"kept\"\n"
                  "\"MGS_QDerror\" = \"Error again\";\n");
    WriteSeedText(folder, "bom_and_japanese.strings",
                  "\xEF\xBB\xBF\"MGS_QDok\" = \"\xE3\x81\xAF\xE3\x81\x84\";\n/* unclosed comment at the end");
}

void WriteTimbreDataSeeds(const std::string& folder) {
    // Covers two layouts: version 8 has 128 type slots and no note body records, version 5 has 512
    // slots and a record in each group.
    for (const uint32_t version : {8u, 5u}) {
        SeedBytes b;
        b.U32(version);
        const uint32_t types = version < 8 ? 512 : 128;
        for (uint32_t i = 0; i < types; ++i) {
            // One flag byte per slot; only slot 1 is in use and followed by a body, so each of the
            // others takes a single byte.
            b.U8(i == 1 ? 1 : 0);
            if (i != 1) continue;
            WideLine(&b, u"Voice");
            b.U8(41).U8(91);
            for (uint32_t f = 0; f < 9; ++f) b.F32(1.5f);
            b.U32(163);
        }
        b.U32(121).U32(164);
        b.U32(2);  // groups
        for (uint32_t g = 0; g < 2; ++g) {
            b.U8(60 + g).U16(1 + 3 * g).U8(2);
            WideLine(&b, g == 0 ? u"Flute" : u"Cello");
            b.F32(0.5f * g);
            // Below version 6 each group carries a note body record; an empty one here.
            if (version < 6) b.U32(0);
        }
        b.U32(2);  // descriptions
        for (uint32_t d = 0; d < 2; ++d) {
            // The 3 matches the number of float pairs that follow: 1 and 0, 1/2 and 0.25, 1/3 and
            // 0.5.
            b.U8(3);
            for (uint32_t k = 0; k < 3; ++k) b.F32(1.0f / (k + 1)).F32(0.25f * k);
            b.F32(0.001f);
            b.U32(d);
        }
        WriteSeed(folder, "version" + std::to_string(version) + ".idat", b.bytes);
    }
}

void WriteGuideFileSeeds(const std::string& folder) {
    WriteSeedText(folder, "three_lines.pitch.txt", "0.25,220\n0.5,0\n1.0,440\n");
    WriteSeedText(folder, "crlf_and_fractions.pitch.txt", "0.010,110.5\r\n0.020,111.25\r\n2.5,0\r\n3.75,98.0\r\n");
}

void WriteChordDataSeeds(const std::string& folder) {
    const std::string json =
        R"([{"key":"C","suffix":"major","frets":[-1,3,2,0,1,0],"fingers":[0,3,2,0,1,0],)"
        R"("baseFret":1,"barres":[],"midi":[48,52,55,60,64]},)"
        R"({"key":"Bb","suffix":"minor","frets":[1,3,3,2,1,1],"fingers":[1,3,4,2,1,1],"baseFret":1,)"
        R"("barres":[1],"midi":[41,48,53,56,60,65]}])";
    // The leading byte picks the source that the fuzz target writes the rest to: 1 for JSON, 2 for
    // CSV, 0 for the built table. It is not part of the source itself.
    WriteSeedText(folder, "json.chords", std::string(1, '\x01') + json);
    WriteSeedText(folder, "csv.chords",
                  std::string(1, '\x02') + "key,suffix,barres,baseFret,fingers,frets\r\n"
                                           "C,major,,1,0 3 2 0 1 0,-1 3 2 0 1 0\r\n"
                                           "F#,m7,2,2,1 3 1 1 1 1,2 4 2 2 2 2\r\n");
    // The built table, written by the program's own writer from the voicings of a JSON source.
    GuitarChordTable.clear();
    // The writer is given only a path, so the chords go through the global table, emptied above so
    // that it holds just these two. Zero-initialising leaves the first chord's suffix empty.
    GuitarChord c{};
    c.root = 'C';
    c.baseFret = 1;
    const int8_t frets[6] = {-1, 3, 2, 0, 1, 0};
    for (int s = 0; s < 6; ++s) {
        c.strings[s].fret = frets[s];
        // Open strings are taken as five semitones apart from 40, so string 1 at fret 3 gets 40 +
        // 5 + 3 = 48; an unplayed string (-1) gets 0.
        c.strings[s].note = static_cast<uint8_t>(frets[s] < 0 ? 0 : 40 + 5 * s + frets[s]);
    }
    GuitarChordTable.push_back(c);
    c.root = 'G';
    std::strcpy(c.suffix, "7");
    GuitarChordTable.push_back(c);
    // A scratch file: the writer's output is read back, given the selector byte 0 in front and
    // saved as the seed.
    const std::string dat = folder + "/table.tmp";
    if (WriteChordDatabaseFile(Utf8ToWide(dat).c_str())) {
        std::vector<uint8_t> bytes = ReadFileForSeed(dat);
        bytes.insert(bytes.begin(), 0);
        WriteSeed(folder, "built_table.chords", bytes);
    }
    // Runs when the write failed too, so that no scratch file stays among the seeds.
    std::remove(dat.c_str());
    GuitarChordTable.clear();
}

void WriteRegionArchiveSeeds(const std::string& folder) {
    // An eight-byte big-endian length, then the bytes without a terminator: "mod" takes 11 bytes.
    const auto text = [](SeedBytes* b, const std::string& s) { b->U64Be(s.size()).Text(s); };
    SeedBytes empty;
    empty.U64Be(2).U64Be(0);
    WriteSeed(folder, "empty_document.archive", empty.bytes);
    // Version 2: the modification "mod" with its two regions (0-2205 and 2205-4410 samples), both with files.
    SeedBytes two;
    two.U64Be(2).U64Be(1);
    text(&two, "mod");
    two.U64Be(2);
    // The 1 says that a file follows the region's start and end; "RIFF first" is that file's
    // content.
    two.U64Be(1).U64Be(0).U64Be(2205);
    text(&two, "RIFF first");
    two.U64Be(1).U64Be(2205).U64Be(4410);
    text(&two, "RIFF second");
    WriteSeed(folder, "two_regions.archive", two.bytes);
    // Version 1, an entry nothing restores into, then one region without a file.
    SeedBytes old;
    old.U64Be(1).U64Be(2);
    text(&old, "gone");
    // The skipped entry is complete, with a region and file bytes, so a reader has to step over
    // all of it to reach "mod".
    old.U64Be(1).U64Be(1).U64Be(0).U64Be(100);
    text(&old, "skipped");
    text(&old, "mod");
    old.U64Be(2).U64Be(0).U64Be(0);
    WriteSeed(folder, "version1_skipped_entry.archive", old.bytes);
}
