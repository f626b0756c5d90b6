// Helpers of the media tests: the folder tree in the temporary home, fresh file paths, whole-file
// reads and writes, UTF-8 to UTF-16 paths, little-endian byte building and RIFF fixtures.
// Main thread.
#include "media/media_test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/app_folder_tree.h"
#include "platform/folders.h"
#include "support/temp_home.h"

// The flag is raised before the folder calls, so later calls return at once and SharedFolderFile
// can call this on each use. The folder globals are set before the tree is created.
void PrepareMediaFolders() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    InitFolderGlobals();
    CreateAppFolders(0);
}

// An empty name gives the folder itself, without a trailing slash. The copy stops at the zero
// unit, so the folder text has to be terminated.
std::string SharedFolderFile(const std::string& name) {
    PrepareMediaFolders();
    char16_t folder[kFolderPathCapacity];
    GetSharedFolderPath(folder, nullptr);
    std::string path;
    for (const char16_t* unit = folder; *unit != 0; ++unit) {
        // The temporary home is made of ASCII names.
        path.push_back(static_cast<char>(*unit));
    }
    return name.empty() ? path : path + "/" + name;
}

// Asking twice for the same name gives the same path and removes what was written there in
// between. Files that must exist together need different names.
std::string MediaTestPath(const std::string& name) {
    const std::string folder = TestHomeFolder() + "/media-tests";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    std::error_code ignored;
    // With the error code argument, remove does not throw when there is no old file, which is the
    // usual case.
    std::filesystem::remove(path, ignored);
    return path;
}

// Decodes one UTF-8 sequence per round: the lead byte gives the length and the top bits, and each
// following byte adds six. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 is 0xE9.
std::u16string ToUtf16(const std::string& text) {
    std::u16string result;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        uint32_t code = lead;
        size_t extra = 0;
        // The tests run from the highest lead value down, because each lower limit would also
        // match the longer sequences. A byte below 0xC0 passes through as its own value.
        if (lead >= 0xF0) { code = lead & 0x07; extra = 3; }
        else if (lead >= 0xE0) { code = lead & 0x0F; extra = 2; }
        else if (lead >= 0xC0) { code = lead & 0x1F; extra = 1; }
        // The second condition stops a sequence cut off by the end of the text from reading past
        // it.
        for (size_t k = 1; k <= extra && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += extra + 1;
        if (code >= 0x10000) {
            // Codes beyond 16 bits become a surrogate pair. 0x1F600 leaves 0xF600, whose upper
            // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            code -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(code));
        }
    }
    return result;
}

std::u16string MediaTestPath16(const std::string& name) {
    return ToUtf16(MediaTestPath(name));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is closed when it goes out of scope, so the bytes can be read back as soon as this
// returns.
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileIsThere(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

void AppendU16(std::vector<uint8_t>* bytes, uint16_t value) {
    bytes->push_back(static_cast<uint8_t>(value));
    bytes->push_back(static_cast<uint8_t>(value >> 8));
}

void AppendU32(std::vector<uint8_t>* bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes->push_back(static_cast<uint8_t>(value >> shift));
}

void AppendText(std::vector<uint8_t>* bytes, const char* text) {
    for (; *text != '\0'; ++text) bytes->push_back(static_cast<uint8_t>(*text));
}

uint16_t GetU16(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t offset) {
    // Each byte is widened before the shift, since a plain int shifted by 24 could run into the
    // sign bit. at() throws when fewer than four bytes are left.
    return static_cast<uint32_t>(bytes.at(offset)) | (static_cast<uint32_t>(bytes.at(offset + 1)) << 8) |
           (static_cast<uint32_t>(bytes.at(offset + 2)) << 16) | (static_cast<uint32_t>(bytes.at(offset + 3)) << 24);
}

// The body is built first because its length goes into the header. That length counts the form and
// the chunks with their pads, but not the eight bytes of "RIFF" and the size itself.
std::vector<uint8_t> BuildRiff(const char* form, const std::vector<FixtureChunk>& chunks, int64_t riffSize) {
    std::vector<uint8_t> body;
    AppendText(&body, form);
    for (const FixtureChunk& chunk : chunks) {
        AppendText(&body, chunk.id);
        // A declared size changes the header alone; the payload is still written whole. Zero
        // counts as a declared size, as a negative value is what means unset.
        const int64_t size = chunk.declaredSize >= 0 ? chunk.declaredSize : static_cast<int64_t>(chunk.payload.size());
        AppendU32(&body, static_cast<uint32_t>(size));
        body.insert(body.end(), chunk.payload.begin(), chunk.payload.end());
        // The pad is left out of the chunk's own size: three payload bytes take 8 + 3 + 1 = 12
        // bytes under a size of 3.
        if (chunk.payload.size() % 2 != 0) body.push_back(0);
    }
    std::vector<uint8_t> bytes;
    AppendText(&bytes, "RIFF");
    AppendU32(&bytes, static_cast<uint32_t>(riffSize >= 0 ? riffSize : static_cast<int64_t>(body.size())));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<uint8_t> FormatBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, bool twentyBytes) {
    std::vector<uint8_t> bytes;
    // Bits are rounded up to whole bytes, so 12-bit stereo gives 2 * 2 = 4 bytes per frame.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    AppendU16(&bytes, tag);
    AppendU16(&bytes, channels);
    AppendU32(&bytes, rate);
    AppendU32(&bytes, rate * blockAlign);
    AppendU16(&bytes, blockAlign);
    AppendU16(&bytes, bits);
    if (twentyBytes) {
        AppendU16(&bytes, 0);
        AppendU16(&bytes, 0);
    }
    return bytes;
}
