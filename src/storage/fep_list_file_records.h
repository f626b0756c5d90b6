// The records of the FepList file: one entry record per Fep, each followed by its FepCut records. Flat
// little-endian fields written with the byte-order routines (platform/byte_order_io.h); a text is its
// UTF-16LE units and CR LF, read back into a field of fixed capacity. Readers take exactly the fields
// of the file's version (each field from the version that brought it) and leave the others as the
// record's initialisation set them; writers write the newest layout, version 19. Main thread.
#pragma once

#include <cstdint>
#include <cstdio>

struct FepCutEntry;
struct FepListEntry;

// The version written, and the first version this program cannot read.
constexpr uint16_t kFepListFileVersion = 19;
constexpr uint16_t kFepListFirstNewerVersion = 20;
// Value slots written after each record.
constexpr uint16_t kFepListWrittenValueSlots = 14;
// Bytes of the shortest record of any version, each text empty (its CR LF alone): what a stored count
// of entries or cuts needs at least per element in the rest of the file.
constexpr uint64_t kLeastFepListEntryBytes = 30;  // name, zoom, path, flags, three bytes, duration, keys, state
constexpr uint64_t kLeastFepCutRecordBytes = 16;  // name, zoom, duration, start key

// Writes the entry's record (its FepCut records are separate). True when every field was written.
bool WriteFepListEntryRecord(FILE* file, const FepListEntry& entry);
// Reads an entry record of the given version into an initialised entry. Flags lose bits 2 and 3, and
// the separation job bits are 0 (the file keeps only their low half, which is not used).
void ReadFepListEntryRecord(FILE* file, uint16_t version, FepListEntry* entry);

// Writes one FepCut record. True when every field was written.
bool WriteFepCutRecord(FILE* file, const FepCutEntry& cut);
// Reads one FepCut record of the given version into an initialised cut; value slots beyond the 14th are
// skipped (a slot count the rest of the file cannot hold reads no slot at all, for entries too), and a
// file older than version 19 leaves the 64-bit header field as it was (0).
void ReadFepCutRecord(FILE* file, uint16_t version, FepCutEntry* cut);
