// Sources for the media import tests (see media_framework_fixtures.h): ffmpeg's generated inputs and
// libavformat reading the facts of a written file. Main thread.
#include "media/media_framework_fixtures.h"

extern "C" {
#include <libavformat/avformat.h>
}

// Gives input options only, so a caller can join further inputs, maps and codec options after
// them.
std::vector<std::string> PictureInput(double seconds) {
    return {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=" + std::to_string(seconds)};
}

// The sine source makes one channel, so the aformat filter at the end of the chain has ffmpeg
// convert it to the asked layout, such as stereo or 5.1.
std::vector<std::string> ToneInput(double seconds, int rate, const char* layout, int frequency) {
    return {"-f", "lavfi", "-i",
            "sine=frequency=" + std::to_string(frequency) + ":sample_rate=" + std::to_string(rate) +
                ":duration=" + std::to_string(seconds) + ",aformat=channel_layouts=" + layout};
}

MediaFacts ReadMediaFacts(const std::string& path) {
    MediaFacts facts;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return facts;
    // A file that opens but whose streams cannot be read keeps opened false, the same result as
    // one that does not open.
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        facts.opened = true;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVMediaType type = context->streams[i]->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_VIDEO) ++facts.videoStreams;
            if (type == AVMEDIA_TYPE_AUDIO) ++facts.audioStreams;
        }
        // The duration counts in units of 1 / AV_TIME_BASE second, so 2000000 gives 2.0; an
        // unknown one leaves seconds at 0.
        if (context->duration != AV_NOPTS_VALUE) facts.seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&context);
    return facts;
}
