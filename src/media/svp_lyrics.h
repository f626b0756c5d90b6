// The lyrics of an exported vocal-synthesiser project: words taken in turn from the resource text
// "Lyrics.txt" (plain 7-bit sung words, words separated by non-letters, lines ended by a line feed),
// starting at a random line for each exported layer, or, when the text cannot be read, a fixed
// syllable for the layer's instrument. The text and its read position are kept for the life of the
// process. Relies on the file layer and the C library's rand. Main thread.
#pragma once

#include <cstdint>
#include <string>

// Letters a lyric holds at most.
constexpr uint32_t kSvpLyricLetters = 63;

// The fixed syllable of an instrument id: 1 "La", 3 "De", 4 "Wow", 7 "Bow", 45 "Oo", any other "Ba".
const char* SvpSyllableForInstrument(uint16_t instrumentId);

// Loads the text when it is not loaded yet (an open failure is shown by the file layer; the next call
// tries again) and moves the read position to the start of a random line among the first nine tenths
// of the text. 1 when the text is loaded, 0 when it is not.
int32_t SvpLyricsStart();

// The next word of the text (at most 63 letters; non-letters skipped, wrapping to the start), or the
// instrument's fixed syllable when no text is loaded.
std::string SvpNextLyric(uint16_t instrumentId);

// Forgets the loaded text, so that the next start loads it again from the resource folder.
void SvpLyricsUnload();
