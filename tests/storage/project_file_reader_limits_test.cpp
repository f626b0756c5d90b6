// The project reader on hand-made bytes: levels held to 30 dB, the gates of versions 84, 93, 113 and 115,
// texts longer than their fields, scale value lists longer than 512, bar counts past the table, a
// non-zero reserved word, and versions outside 40..121. Each reader must leave the file exactly after
// what it read, so the next field starts in its place.
#include "storage/project_file_fixture.h"

#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "document/tracks/track_temp_files.h"
#include "storage/level_field.h"
#include "storage/project_file_format.h"
#include "storage/project_scale_list.h"
#include "storage/project_track_fields.h"

namespace {

// The bit pattern is copied with memcpy because reading a double through an integer pointer is
// undefined in C++. A plain cast would convert the number instead: 2.0 has to go out as
// 0x4000000000000000, not as 2.
ByteBuilder& F64(ByteBuilder& b, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    return b.I64(bits);
}

// A line of text ends with the units 13 and 10 and carries neither a length nor a closing zero, so
// an empty text still takes four bytes.
ByteBuilder& WideLine(ByteBuilder& b, const std::u16string& text) {
    for (char16_t unit : text) b.U16(unit);
    return b.U16(13).U16(10);
}

// Fields 3 to 23 of a version-121 body with barCount bar lines and the given first reserved word.
ByteBuilder TrackFields(uint32_t barCount, int32_t reserved) {
    ByteBuilder b;
    // The reserved word comes right after the first three bytes, so a reader that refuses it stops
    // before any bar line. The bar count is written as given, even when it is larger than the
    // track's table.
    b.U16(0).U8(0).I32(reserved).I32(0).I32(barCount);
    // Each bar line takes 12 bytes, a 4-byte time and an 8-byte value. The times run 0.5, 1.0, 1.5
    // and so on, which lets a test tell from a time which line was read.
    for (uint32_t k = 0; k < barCount; ++k) F64(b.F32(0.5f * static_cast<float>(k + 1)), 2.0);
    b.F32(9.5f).U16(0);                                  // start time, no scale segments
    for (int i = 0; i < 128; ++i) b.U16(i == 0 ? 'T' : 0);  // the 256-byte name
    b.U8(0).U16(3).U16(4).U8(0).U16(0);
    for (int i = 0; i < 5; ++i) b.I32(0);
    b.F32(0.0f);
    F64(b, 0.0116);
    b.I32(512).F32(0.0f).I32(100).F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f).I32(512).I32(0);
    // The first seven values are the source format, 2 + 2 + 4 + 4 + 2 + 2 + 2 = 18 bytes, with
    // 88200 = 44100 * 2 bytes for each second of 16-bit mono sound.
    b.U16(1).U16(1).I32(44100).I32(88200).U16(2).U16(16).U16(0).U8(0).U8(0);
    // After the flags, the two bytes of 255 stand where the embedded audio test writes its audio
    // byte and its second marker; here no audio data follows either of them. The last word is the
    // closing reserved word.
    b.U8(0xC0).U8(255).U8(255).I32(0);
    return b;
}

}  // namespace

class ProjectReaderLimits : public ProjectFileFixture {};

TEST_F(ProjectReaderLimits, TrackMixingLevelsFollowTheirGatesAndAreHeldTo30Decibels) {
    struct Row {
        const char* name;
        int32_t version;
        std::vector<int16_t> stored;
        int16_t expected[5];
    };
    // The limit of 30 dB is stored as 3840, that is 128 steps for each decibel. 5000 therefore
    // comes back as 3840 and -3841 as -3840, while 3840 itself and 100 pass unchanged.
    const Row rows[] = {
        {"version 83: no levels", 83, {}, {11, 11, 11, 11, 11}},
        {"version 84: the first level only", 84, {5000}, {3840, 11, 11, 11, 11}},
        {"version 93: all five values", 93, {-5000, 100, 3840, -3841, 77}, {-3840, 100, 3840, -3840, 77}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t track = AddEmptyTrack();
        ASSERT_GE(track, 0);
        // Every value starts at 11, a number that no row stores, so a value the version does not
        // carry can be told from one that was read or cleared: it must still be 11 afterwards.
        for (int16_t& value : DLTracks[track].mixValues) value = 11;
        ByteBuilder b;
        // Negative levels go out as their 16-bit two's complement, -5000 as 60536, and the reader
        // has to take them back as signed numbers.
        for (int16_t value : row.stored) b.U16(static_cast<uint16_t>(value));
        b.U16(0).I32(0);  // no layers; an empty group tree
        for (uint32_t buffer : kRecordBufferSizes) {
            const int64_t left = ReadRecordFile("mix_gates.bin", b.bytes, buffer, [&](FILE* file) {
                const ProjectExtrasReadMode mode{row.version, false, false, 0, nullptr, nullptr};
                EXPECT_EQ(ReadProjectTrackExtras(file, static_cast<uint32_t>(track), mode), 1)
                    << "a small old body was refused";
            });
            EXPECT_EQ(left, 0) << "the reader did not stop after the group tree";
            for (int i = 0; i < 5; ++i) EXPECT_EQ(DLTracks[track].mixValues[i], row.expected[i]) << "value " << i;
        }
    }
}

TEST_F(ProjectReaderLimits, OverLongHeaderNameIsCutAndTheNextFieldFollows) {
    const std::u16string longName(300, u'x');
    ByteBuilder b;
    // The four bytes of 77 are the cut attribute checked below. Both floats after it hold 96, so
    // the tempo check does not depend on which of the two the reader takes.
    b.F32(12.5f).U16(1).U16(2).U16(3).U16(4).I32(77).F32(96.0f).F32(96.0f);
    WideLine(b, u"source.wav").I64(0x1122334455667788ULL);
    // 0x12345678 is not part of the header. It stands for the next field, and it is read correctly
    // only if the reader passes over all 300 units of the name and the line end, not just the 127
    // it keeps.
    WideLine(b, longName).I32(0x12345678);
    for (uint32_t buffer : kRecordBufferSizes) {
        SCOPED_TRACE(buffer == 0 ? "unbuffered" : "buffered");
        ProjectTrackHeader header;
        int32_t next = 0;
        const int64_t left = ReadRecordFile("long_name.bin", b.bytes, buffer, [&](FILE* file) {
            ReadProjectTrackHeader(file, &header, 121, 1);
            next = ReadInt32(file);
        });
        EXPECT_EQ(left, 0);
        // One unit of the field is needed for the closing zero, so 127 of the 300 units fit.
        EXPECT_EQ(WideLength(header.name), kHeaderNameUnits - 1u) << "an over-long name was not cut to 127 units";
        EXPECT_EQ(next, 0x12345678) << "the field after an over-long name was read from the wrong place";
        EXPECT_EQ(header.fingerprint, 0x1122334455667788LL) << "header 1 lost its fingerprint";
        EXPECT_EQ(header.cutAttribute, 77u);
        EXPECT_EQ(header.tempo, 96.0f);
    }
}

TEST_F(ProjectReaderLimits, HeaderFieldsFollowTheirGates) {
    struct Row {
        const char* name;
        int32_t version;
        uint32_t k;
        bool hasFingerprint;
        bool tempoTaken;
    };
    // A fingerprint is present only when both conditions hold: version 115 or later and header 1.
    // The rows change one condition at a time. In version 84 the tempo bytes are in the file and
    // must be read past, yet the header keeps 0.
    const Row rows[] = {{"114, header 1", 114, 1, false, true},
                        {"115, header 1", 115, 1, true, true},
                        {"115, header 0", 115, 0, false, true},
                        {"84: tempo stored, not taken", 84, 0, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ByteBuilder b;
        b.F32(3.0f).U16(0).U16(0).U16(0).U16(0).I32(5).F32(88.0f).F32(88.0f);
        WideLine(b, u"");
        // The eight bytes are written only for the rows that should have them. A reader with the
        // wrong gate would take them from the name that follows, or read them as text, and then
        // miss the -7 behind the header.
        if (row.hasFingerprint) b.I64(42);
        WideLine(b, u"Cut").I32(-7);
        ProjectTrackHeader header;
        int32_t next = 0;
        ReadRecordFile("header_gates.bin", b.bytes, 64, [&](FILE* file) {
            ReadProjectTrackHeader(file, &header, row.version, row.k);
            next = ReadInt32(file);
        });
        EXPECT_EQ(next, -7) << "the header was not read to its end";
        EXPECT_EQ(header.fingerprint, row.hasFingerprint ? 42 : 0);
        EXPECT_EQ(header.tempo, row.tempoTaken ? 88.0f : 0.0f) << "the tempo gate at 85 was not kept";
    }
}

TEST_F(ProjectReaderLimits, ScaleValueListKeeps512AndTheNextSegmentFollows) {
    const int32_t track = AddEmptyTrack();
    ASSERT_GE(track, 0);
    ByteBuilder b;
    b.U16(2);
    // One segment is start bar line, scale, key, kept scale, kept key, flags and the number of
    // values, followed by the values. The start bar line is signed: -5 goes out as 65531.
    b.U16(static_cast<uint16_t>(-5)).U16(6).U8(7).U16(8).U8(9).U8(10).U16(600);
    // Each value equals its index, so finding 511 in the last kept place shows that the first 512
    // were kept in order. The other 88 values, 176 bytes, must still be read past.
    for (uint32_t v = 0; v < 600; ++v) b.U16(v);
    b.U16(1).U16(2).U8(3).U16(4).U8(5).U8(6).U16(1).U16(999);
    // Each pass reads into the same track, so the list must be replaced and not extended: the
    // segment count has to be 2 after every pass.
    for (uint32_t buffer : kRecordBufferSizes) {
        SCOPED_TRACE(buffer == 0 ? "unbuffered" : "buffered");
        const int64_t left = ReadRecordFile("scale_600.bin", b.bytes, buffer, [&](FILE* file) {
            EXPECT_EQ(ReadProjectScaleList(file, &DLTracks[track], 121), 1);
        });
        EXPECT_EQ(left, 0) << "the reader did not read the whole scale list";
        const DLTrackTables& tables = *DLTracks[track].tables;
        ASSERT_EQ(DLTracks[track].scaleSegmentCount, 2u);
        EXPECT_EQ(tables.scaleSegments[0].layerCount, 512u) << "a long value list did not keep 512 values";
        EXPECT_EQ(tables.scaleSegments[0].layers[511], 511u);
        EXPECT_EQ(tables.scaleSegments[0].startBarLine, -5);
        EXPECT_EQ(tables.scaleSegments[1].keptScale, 4u) << "the segment after a long list was misread";
        ASSERT_EQ(tables.scaleSegments[1].layerCount, 1u);
        EXPECT_EQ(tables.scaleSegments[1].layers[0], 999u);
    }
}

TEST_F(ProjectReaderLimits, BarCountPastTheTableKeeps3072AndReadsOnInPlace) {
    const int32_t track = AddEmptyTrack();
    ASSERT_GE(track, 0);
    // One bar line more than the 3,072 the table holds, which leaves exactly 12 surplus bytes to
    // skip.
    const ByteBuilder b = TrackFields(3073, 0);
    for (uint32_t buffer : kRecordBufferSizes) {
        SCOPED_TRACE(buffer == 0 ? "unbuffered" : "buffered");
        const int64_t left = ReadRecordFile("bars_3073.bin", b.bytes, buffer, [&](FILE* file) {
            const ProjectFieldsReadMode mode{121, 228, true, false};
            EXPECT_EQ(ReadProjectTrackFields(file, static_cast<uint32_t>(track), mode), 1)
                << "a body with 3,073 bar lines was refused";
        });
        EXPECT_EQ(left, 0) << "the reader did not skip the surplus bar line";
        const DLTrack& record = DLTracks[track];
        EXPECT_EQ(record.barCount, kMaxBarLines) << "more bar lines were kept than the table holds";
        // The last kept line has index 3071 and was written as 0.5 * 3072 = 1536.
        EXPECT_EQ(record.tables->barLineTimes[kMaxBarLines - 1], 0.5f * kMaxBarLines);
        // If the surplus line were not skipped, its time, 0.5 * 3073 = 1536.5, would be read here
        // in place of 9.5.
        EXPECT_EQ(record.startTime, 9.5f) << "the start time after the bar lines was read from the wrong place";
        EXPECT_EQ(record.timeSigNumerator, 3u);
        EXPECT_EQ(record.sourceFormat.sampleRate, 44100u) << "the fields after the bar lines were misread";
        EXPECT_EQ(record.name[0], u'T');
    }
}

TEST_F(ProjectReaderLimits, Version41BodyTakesItsOldListTrailer) {
    const int32_t track = AddEmptyTrack();
    ASSERT_GE(track, 0);
    ByteBuilder b;
    b.I32(0);                      // list 0: no notes and, before 42, no list word
    b.I32(0).I32(1);               // reserved word, one bar line
    F64(b.F32(2.0f), 4.0);
    b.F32(0.5f);                   // start time; no scale list before 79
    for (int i = 0; i < 128; ++i) b.U16(i == 0 ? 'O' : 0);
    b.U8(0).U16(4).U16(4).U8(0).U16(0);
    for (int i = 0; i < 6; ++i) b.I32(0);  // reserved block and the four bytes before 89
    F64(b, 0.01);
    b.I32(512).F32(0.0f).I32(10).F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f).I32(512).I32(0);
    b.U16(1).U16(1).I32(48000).I32(96000).U16(2).U16(16).U16(0).U8(0).U8(0);
    // The flag is set on purpose in the stored byte, so that the check below can show that it is
    // cleared when a file this old is read.
    b.U8(0xC0 | kTrackFlagCutClear).U8(255).U8(255).I32(0);
    b.U8(2).U8(0).U8(0).U8(0).I32(0x1111).I32(0x2222);  // the old list trailer
    b.U16(0);                      // no layers; no group tree before 69
    for (uint32_t buffer : kRecordBufferSizes) {
        SCOPED_TRACE(buffer == 0 ? "unbuffered" : "buffered");
        // The old trailer raises the count to 2 on every pass, so it is put back to 1 before the
        // next buffer size is tried.
        DLTracks[track].listCount = 1;
        const int64_t left = ReadRecordFile("version41.bin", b.bytes, buffer, [&](FILE* file) {
            // The count has to be 1 without taking any bytes, because the data starts directly
            // with the note count of list 0. A failed ASSERT here leaves the lambda only, not the
            // test.
            ASSERT_EQ(ReadProjectListCount(file, 41), 1u) << "a version-41 body stored a list count";
            const ProjectBodyReadMode mode{41, 0, true, false, false, false, nullptr, nullptr, nullptr, nullptr};
            EXPECT_EQ(ReadProjectTrackBody(file, static_cast<uint32_t>(track), 1, mode), 1)
                << "a version-41 body was refused";
        });
        EXPECT_EQ(left, 0) << "the version-41 body was not read to its end";
        const DLTrack& record = DLTracks[track];
        EXPECT_EQ(record.listCount, 2u) << "the old list trailer did not add the second list";
        EXPECT_EQ(record.noteLists[0].listWord, 0x1111u);
        EXPECT_EQ(record.noteLists[1].listWord, 0x2222u);
        EXPECT_EQ(record.flags & kTrackFlagCutClear, 0) << "bit 2 of an old file's flags was kept";
        EXPECT_EQ(record.sourceFormat.sampleRate, 48000u);
        // The bytes above hold no stem names, so this name can only come from the defaults, not
        // from the file.
        EXPECT_EQ(std::u16string(record.tables->stems[0].name), u"Vocals") << "an old file's stems were not defaulted";
    }
}

TEST_F(ProjectReaderLimits, EmbeddedAudioOfOldFilesGoesToTheTrackTemporaryFiles) {
    const int32_t track = AddEmptyTrack();
    ASSERT_GE(track, 0);
    ByteBuilder b = TrackFields(0, 0);
    // Six bytes go: the two bytes of 255 and the 4-byte reserved word. The flags byte before them
    // stays, and the lines below write the same three fields again, this time with audio data
    // between them.
    b.bytes.resize(b.bytes.size() - 6);  // the audio byte, the marker and the reserved word come next
    // The audio byte now holds the track's own index instead of 255, and the length 5 matches the
    // five letters that follow.
    b.U8(static_cast<uint32_t>(track)).I32(5);
    for (char c : std::string("WAVE!")) b.U8(static_cast<uint8_t>(c));
    b.U8(0);                              // a second marker: the 8-bit "ssk" block follows
    // The two letters are copied to the output as they are. The three samples after 16384 are
    // unsigned 8-bit, with 0x80 as silence.
    b.I32(1).I32(2).I32(3).U8('H').U8('D').I32(16384).U8(0x80).U8(0xFF).U8(0x00);
    // The closing reserved word must be zero and must come after both audio blocks; if either
    // block were read with a wrong length, the count of bytes left would not be 0.
    b.I32(0);
    const int64_t left = ReadRecordFile("embedded.bin", b.bytes, 64, [&](FILE* file) {
        // The flags word has 256 set, a bit that is clear in the 228 the other field tests pass.
        const ProjectFieldsReadMode mode{121, 128 | 256, true, false};
        EXPECT_EQ(ReadProjectTrackFields(file, static_cast<uint32_t>(track), mode), 1)
            << "a body with embedded audio was refused";
    });
    EXPECT_EQ(left, 0) << "the embedded audio was not read to its end";
    char16_t name[1024];
    GetSharedFolderPath(name, DLTrackTempFileName(static_cast<uint32_t>(track), u"fw", 0).text);
    EXPECT_EQ(RecordFileBytes(WideToUtf8(name)), std::vector<uint8_t>({'W', 'A', 'V', 'E', '!'}))
        << "the embedded wave bytes were not copied";
    GetSharedFolderPath(name, DLTrackTempFileName(static_cast<uint32_t>(track), u"ssk", 0).text);
    // Each sample becomes (value - 128) * 128, low byte first: 0x80 gives 0, 0xFF gives 127 * 128
    // = 16256 = 0x3F80, and 0x00 gives -16384 = 0xC000.
    const std::vector<uint8_t> expanded = {'H', 'D', 0x00, 0x00, 0x80, 0x3F, 0x00, 0xC0};
    EXPECT_EQ(RecordFileBytes(WideToUtf8(name)), expanded) << "the 8-bit samples were not expanded to 16 bits";
}

TEST_F(ProjectReaderLimits, NonZeroReservedWordRefusesTheBody) {
    const int32_t track = AddEmptyTrack();
    ASSERT_GE(track, 0);
    // The number of bytes left is ignored here, because a refused body may stop anywhere; only the
    // result 0 counts.
    ReadRecordFile("reserved.bin", TrackFields(0, 1).bytes, 64, [&](FILE* file) {
        const ProjectFieldsReadMode mode{121, 228, true, false};
        EXPECT_EQ(ReadProjectTrackFields(file, static_cast<uint32_t>(track), mode), 0)
            << "a body with a non-zero reserved word was accepted";
    });
}

TEST_F(ProjectReaderLimits, VersionsOutside40To121AndBadMagicsAreRefused) {
    struct Row {
        const char* name;
        const char* magic;
        uint32_t version;
        bool snapshotOnly;
        ProjectPreambleResult expected;
    };
    // Both ends of the accepted range are tried together with their neighbours, 39 and 122. The
    // last three rows keep version 121 and change only the magic or the need for a snapshot.
    const Row rows[] = {
        {"version 39", "ODLProject", 39, false, kPreambleTooOld},
        {"version 40", "ODLProject", 40, false, kPreambleAccepted},
        {"version 121", "ODLProject", 121, false, kPreambleAccepted},
        {"version 122", "ODLProject", 122, false, kPreambleTooNew},
        {"another magic", "NotAFep", 121, false, kPreambleBadMagic},
        {"full form where a snapshot is needed", "ODLProject", 121, true, kPreambleBadMagic},
        {"snapshot where a snapshot is needed", "Backup", 121, true, kPreambleAccepted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ByteBuilder b;
        for (const char* c = row.magic; *c != 0; ++c) b.U8(static_cast<uint8_t>(*c));
        b.U8(0);
        for (const char* c = "Quendal"; *c != 0; ++c) b.U8(static_cast<uint8_t>(*c));
        b.U8(0).U8(row.version);
        // The filler is written for all rows, although only a snapshot carries it. That does no
        // harm to the full-form rows, since a full preamble ends at the version byte and only the
        // result is compared.
        for (uint32_t i = 0; i < kSnapshotFillerBytes; ++i) b.U8(0xEE);
        b.U16(0).I32(0).I32(228);
        ProjectPreambleResult result = kPreambleAccepted;
        ReadRecordFile("preamble.bin", b.bytes, 64,
                       [&](FILE* file) { result = ReadProjectPreamble(file, row.snapshotOnly, nullptr); });
        EXPECT_EQ(result, row.expected);
    }
    ByteBuilder tooNew;
    for (const char* c = "ODLProject"; *c != 0; ++c) tooNew.U8(static_cast<uint8_t>(*c));
    // The maker text is a single letter here. The version is found after its closing zero, so its
    // length is not fixed.
    tooNew.U8(0).U8('Q').U8(0).U8(122).U16(0).I32(0).I32(228);
    ReadRecordFile("too_new.fep", tooNew.bytes, 64, [&](FILE* file) {
        EXPECT_EQ(ReadProjectLayout(file, ProjectReadRequest{}).status, kProjectReadTooNew)
            << "a file of a newer program was not told apart";
    });
}

TEST_F(ProjectReaderLimits, PaletteBlockIsReadFromVersion113) {
    struct Row {
        int32_t version;
        bool hasBlock;
    };
    for (const Row& row : {Row{112, false}, Row{113, true}}) {
        SCOPED_TRACE(row.version);
        ByteBuilder b;
        for (const char* c = "ODLProject"; *c != 0; ++c) b.U8(static_cast<uint8_t>(*c));
        b.U8(0).U8('Q').U8(0).U8(static_cast<uint32_t>(row.version));
        // This word and the version byte are the only differences between the two files. A reader
        // with the gate one version off would take two bytes too many from the first file or two
        // too few from the second.
        if (row.hasBlock) b.U16(0);
        b.I32(0).I32(228);
        b.I32(0).I32(0);
        for (int i = 0; i < 10; ++i) b.I32(0);
        b.F32(120.0f);
        // Three empty text lines, each only its line end of four bytes.
        for (int i = 0; i < 3; ++i) b.U16(13).U16(10);
        b.I32(0).I32(0).I32(0).F32(0.0f).I32(0).F32(1.0f).I32(32).I32(0).U8(1).U8(1);
        int64_t left = -1;
        left = ReadRecordFile("palette_gate.fep", b.bytes, 64, [&](FILE* file) {
            EXPECT_EQ(ReadProjectLayout(file, ProjectReadRequest{}).status, kProjectReadDone)
                << "a small file without tracks was refused";
        });
        EXPECT_EQ(left, 0) << "the palette gate moved the reader";
    }
}
