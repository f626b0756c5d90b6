// Hand-built status files for the status-file tests: the file's path in the test's shared folder and a
// little-endian byte writer for its fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "storage/session_status.h"

inline std::string StatusPath() {
    char16_t path[kFolderPathCapacity];
    SessionStatusPath(path);
    return WideToUtf8(path);
}

// Little-endian bytes of a hand-built status file.
struct StatusBytes {
    std::vector<uint8_t> bytes;
    StatusBytes& U8(uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    StatusBytes& U16(uint16_t value) { return U8(value & 0xff).U8(value >> 8); }
    StatusBytes& I32(int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        return U16(bits & 0xffff).U16(bits >> 16);
    }
    StatusBytes& F32(float value) {
        int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return I32(bits);
    }
    StatusBytes& Text(const std::u16string& text) {
        for (char16_t unit : text) U16(unit);
        return U16(13).U16(10);
    }
};
