// What the files of the media folder share and no other folder includes: opening a media source for
// the FFmpeg-based import, where libavformat may read nothing but local files (the "file" protocol
// alone), so that a source crafted as a playlist cannot make the import fetch network addresses. Used
// by the import's probe, track decoder and picture copy. No state; any thread.
#pragma once

#include <string>

struct AVFormatContext;

// Opens path (a UTF-8 file-system path) and reads its stream information into *context. True on
// success; false with *context null when the file cannot be opened or read as media.
bool OpenMediaSource(const std::string& path, AVFormatContext** context);
