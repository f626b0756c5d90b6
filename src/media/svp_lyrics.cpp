// The exported lyrics (see svp_lyrics.h). Main thread.
#include "media/svp_lyrics.h"

#include <cstdlib>
#include <vector>

#include "platform/character_classes.h"
#include "platform/file_layer.h"
#include "platform/folders.h"

namespace {

// Set together with lyricsLoaded at the end of a successful load, so lyricsLoaded true means this
// holds at least one letter. SvpNextLyric depends on that: it indexes the text without testing for
// an empty one.
std::vector<uint8_t> lyricsText;
bool lyricsLoaded = false;
size_t readPosition = 0;

// The byte is unsigned, so values above 127 reach the class test as 128 to 255 and not as negative
// numbers.
bool IsLetter(uint8_t byte) { return CharHasClass(byte, kCharClassAlpha); }

bool LoadLyrics() {
    char16_t path[kFolderPathCapacity];
    GetResourcePath(path, u"Lyrics.txt");
    FILE* file = OpenFile(path, kFileModeRead, true, 0);
    if (file == nullptr) return false;
    const int64_t length = GetFileLength(file);
    std::vector<uint8_t> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    // ReadBytes reports success as 0. An empty file or a failed length skips the read and counts
    // as not loaded, and the file is closed before either outcome returns.
    const bool read = length > 0 && ReadBytes(file, bytes.data(), bytes.size()) == 0;
    CloseFile(file);
    if (!read) return false;
    bool hasLetter = false;
    for (uint8_t byte : bytes) hasLetter = hasLetter || IsLetter(byte);
    if (!hasLetter) return false;
    lyricsText = std::move(bytes);
    lyricsLoaded = true;
    return true;
}

}  // namespace

const char* SvpSyllableForInstrument(uint16_t instrumentId) {
    switch (instrumentId) {
        case 1: return "La";
        case 3: return "De";
        case 4: return "Wow";
        case 7: return "Bow";
        case 45: return "Oo";
        default: return "Ba";
    }
}

int32_t SvpLyricsStart() {
    if (!lyricsLoaded && !LoadLyrics()) return 0;
    // A 1000-byte text gives a span of 900; a random value of 1073741823 then lands on byte 449.
    // The product is formed in 64 bits, as it would overflow 32.
    const uint64_t span = static_cast<uint64_t>(lyricsText.size()) * 9 / 10;
    readPosition = static_cast<size_t>(span * static_cast<uint64_t>(std::rand()) / 2147483647ull);
    while (readPosition < lyricsText.size() && lyricsText[readPosition] != '\n') ++readPosition;
    // Steps past the line feed, so a landing inside the first line starts at the second. When no
    // line follows, the position equals the text size and SvpNextLyric wraps it to 0.
    if (readPosition < lyricsText.size()) ++readPosition;
    return 1;
}

std::string SvpNextLyric(uint16_t instrumentId) {
    if (!lyricsLoaded) return SvpSyllableForInstrument(instrumentId);
    const size_t count = lyricsText.size();
    if (readPosition >= count) readPosition = 0;
    // The text holds a letter, so the skip ends within one round.
    for (size_t skipped = 0; !IsLetter(lyricsText[readPosition]) && skipped <= count; ++skipped)
        readPosition = readPosition + 1 < count ? readPosition + 1 : 0;
    std::string word;
    // A word stops at the end of the text and does not join with its start. A run of more than 63
    // letters is cut, and its rest comes back as the next word; "don't" gives "don", then "t".
    while (readPosition < count && IsLetter(lyricsText[readPosition]) && word.size() < kSvpLyricLetters)
        word += static_cast<char>(lyricsText[readPosition++]);
    return word;
}

void SvpLyricsUnload() {
    lyricsText.clear();
    lyricsLoaded = false;
    readPosition = 0;
}
