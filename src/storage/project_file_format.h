// The project file's fixed parts: the layout version and its limits, the preamble (magic, maker,
// version and, in the snapshot form, 13 filler bytes) and the track headers. Track bodies are in
// storage/project_track_body.h, the view state and trailer in storage/project_view_state.h. Every
// field passes through the byte-order routines (platform/byte_order_io.h) and the buffered files
// (platform/buffered_file.h). The file belongs to the calling thread.
#pragma once

#include <cstdint>
#include <cstdio>

// The layout version every writer writes, and the range readers accept.
constexpr int32_t kProjectFileVersion = 121;
constexpr int32_t kOldestProjectVersion = 40;
// Magic texts of the full form and of the snapshot form the undo store writes; the maker text.
constexpr const char* kProjectMagic = "ODLProject";
constexpr const char* kSnapshotMagic = "Backup";
constexpr const char* kProjectMaker = "Quendal";
// Filler bytes after the version byte of a "Backup" file, and the zero bytes of the trailer.
constexpr uint32_t kSnapshotFillerBytes = 13;
constexpr uint32_t kProjectTrailerBytes = 8;
// Units the readers keep of the header texts.
constexpr uint32_t kHeaderNameUnits = 128;
constexpr uint32_t kSourceCopyNameUnits = 1024;

// The outcome of reading a preamble.
enum ProjectPreambleResult : int32_t {
    kPreambleAccepted = 0,
    kPreambleBadMagic = 1,   // neither magic, or "ODLProject" where a snapshot is required
    kPreambleTooOld = 2,     // version below 40
    kPreambleTooNew = 3,     // version 122 or more: written by a newer program
};

// What a preamble says.
struct ProjectPreamble {
    bool isBackup;     // the magic is "Backup" (the snapshot form's magic)
    int32_t version;   // the version byte
};

// Writes the magic ("Backup" with backupMagic, else "ODLProject"), the maker, the version byte 121 and,
// with backupMagic, the 13 filler bytes: 0, then for k = 1..12 the low byte of k x GetTime100ths().
// Returns 1, or 0 when a field could not be written.
int32_t WriteProjectPreamble(FILE* file, bool backupMagic);

// Reads a preamble (the filler bytes of a "Backup" file included). snapshotOnly refuses "ODLProject".
// *out is filled whenever the magic was accepted.
ProjectPreambleResult ReadProjectPreamble(FILE* file, bool snapshotOnly, ProjectPreamble* out);

// One track header.
struct ProjectTrackHeader {
    float duration;              // seconds
    uint16_t startKey[2];        // low half first
    uint16_t endKey[2];
    uint32_t cutAttribute;       // the FepCut's attribute word; 0 for a Fep's own track
    float tempo;                 // beats per minute; 0 = keep the FepList's value (files before 85)
    float tempoCopy;
    char16_t sourceCopyName[kSourceCopyNameUnits];  // header 0 only; empty otherwise
    int64_t fingerprint;         // headers 1 and up
    char16_t name[kHeaderNameUnits];
};

// A header's stored key set (startKey or endKey, low half first) as one 32-bit key set.
inline uint32_t HeaderKeySet(const uint16_t key[2]) {
    return static_cast<uint32_t>(key[0]) | (static_cast<uint32_t>(key[1]) << 16);
}

// Writes header k in the newest layout (the fingerprint only for k >= 1). Returns 1, or 0 when a field
// could not be written.
int32_t WriteProjectTrackHeader(FILE* file, const ProjectTrackHeader* header, uint32_t k);

// Reads header k of a file of the given version into *header (fields the version lacks are zeros).
// Files below version 59 have no headers: nothing is read and *header is all zeros.
void ReadProjectTrackHeader(FILE* file, ProjectTrackHeader* header, int32_t version, uint32_t k);
