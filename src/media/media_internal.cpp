// The media folder's shared internals (see media_internal.h): a media source opened through
// libavformat with the "file" protocol alone, its stream information read before it is handed out.
// No state; any thread.
#include "media/media_internal.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

bool OpenMediaSource(const std::string& path, AVFormatContext** context) {
    *context = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(context, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    if (avformat_find_stream_info(*context, nullptr) < 0) {
        avformat_close_input(context);
        return false;
    }
    return true;
}
