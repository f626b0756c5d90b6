// Helpers for the record tests of storage: files in the test home written and read through the file
// layer with or without a private buffer, a builder for hand-made little-endian bytes, and the release
// of effect lists whose entries own slots and envelopes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "document/effect_type_constants.h"
#include "document/notes/note_data.h"
#include "platform/file_layer.h"
#include "platform/system_string.h"
#include "document/effects/effect_list.h"
#include "support/temp_home.h"

// Buffer sizes the record tests run with: none, and a small one that refills and flushes often.
inline const uint32_t kRecordBufferSizes[] = {0, 64};

inline std::string RecordFilePath(const std::string& name) {
    const std::string folder = TestHomeFolder() + "/records";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

inline std::vector<uint8_t> RecordFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs write on a new file opened for writing with the given buffer and returns the file's bytes.
inline std::vector<uint8_t> WriteRecordFile(const std::string& name, uint32_t bufferSize,
                                            const std::function<void(FILE*)>& write) {
    const std::string path = RecordFilePath(name);
    const std::u16string widePath = Utf8ToWide(path);
    FILE* file = OpenFile(widePath.c_str(), kFileModeWrite, false, bufferSize);
    EXPECT_NE(file, nullptr) << "a record file could not be made";
    if (file == nullptr) return {};
    write(file);
    EXPECT_EQ(CloseFile(file), nullptr) << "a record file could not be closed";
    return RecordFileBytes(path);
}

// Puts bytes into a file, opens it for reading with the given buffer and runs read on it. Returns the
// number of bytes left unread after read, so a caller can check that a reader took the whole record.
inline int64_t ReadRecordFile(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t bufferSize,
                              const std::function<void(FILE*)>& read) {
    const std::string path = RecordFilePath(name);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::u16string widePath = Utf8ToWide(path);
    FILE* file = OpenFile(widePath.c_str(), kFileModeRead, false, bufferSize);
    EXPECT_NE(file, nullptr) << "a record file could not be opened";
    if (file == nullptr) return -1;
    read(file);
    int64_t left = 0;
    uint8_t dropped = 0;
    while (ReadBytes(file, &dropped, 1) == 0) ++left;  // counts the bytes the reader left behind
    CloseFile(file);
    return left;
}

// Little-endian bytes made by hand, field by field.
struct ByteBuilder {
    std::vector<uint8_t> bytes;

    ByteBuilder& U8(uint32_t value) {
        bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    ByteBuilder& U16(uint32_t value) { return U8(value).U8(value >> 8); }
    ByteBuilder& I32(int64_t value) {
        const auto bits = static_cast<uint32_t>(value);
        return U16(bits & 0xFFFF).U16(bits >> 16);
    }
    ByteBuilder& I64(uint64_t value) { return I32(static_cast<uint32_t>(value)).I32(static_cast<uint32_t>(value >> 32)); }
    ByteBuilder& F32(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return I32(bits);
    }
    ByteBuilder& Append(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// Releases an effect list whose entries own their slot arrays and envelopes (as lists read from a file
// do), then the list itself.
inline void FreeOwnedEffectList(EffectEntry** entries, LayerIdList** companions, uint16_t* count,
                                uint16_t* capacity) {
    for (uint32_t i = 0; *entries != nullptr && i < *count && *count != 65535; ++i) {
        EffectEntry& entry = (*entries)[i];
        for (EffectSlot* slots : {entry.currentSlots, entry.baseSlots}) {
            if (slots == nullptr) continue;
            for (uint32_t k = 0; k < DLEffectValueCount(EffectKeyType(entry.key)); ++k) {
                EffectEnvelope* envelope = slots[k].envelope;
                if (envelope == nullptr) continue;
                std::free(envelope->points);
                std::free(envelope->noteIds);
                std::free(envelope);
            }
            std::free(slots);
        }
        entry.currentSlots = nullptr;
        entry.baseSlots = nullptr;
    }
    if (*count == 65535) *count = 0;
    EffectListFree(entries, companions, count, capacity);
}

// Owns a body read in a test: frees its effect list (with the slots and envelopes a read gives the
// entries), then the body.
struct BodyDestroyer {
    void operator()(DLNoteData* body) const {
        EffectEntry* entries = body->effects;
        uint16_t count = body->effectCount;
        uint16_t capacity = body->effectCapacity;
        LayerIdList* companions = nullptr;
        FreeOwnedEffectList(&entries, &companions, &count, &capacity);
        body->effects = nullptr;
        body->effectCount = 0;
        body->effectCapacity = 0;
        DLNoteDataDestroy(body);
        delete body;
    }
};
using OwnedBody = std::unique_ptr<DLNoteData, BodyDestroyer>;
