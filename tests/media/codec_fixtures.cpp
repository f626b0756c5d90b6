// Encoded fixtures for the media tests: sines as floats and integers, MP3 through the program's LAME
// binding, FLAC and Ogg FLAC through libFLAC (with or without a total-sample count), Ogg Vorbis
// through libvorbisenc, and wave files read back with the program's reader.
#include "media/codec_fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <FLAC/stream_encoder.h>
#include <vorbis/vorbisenc.h>

#include "document/wave/wave_reader.h"
#include "media/lame_library.h"

// Makes test signals and turns them into encoded files, and reads wave files back for comparison.
// The sine generator feeds interleaved samples to the writers, as floats for MP3 and Vorbis and as
// integers for FLAC. Each writer works out its frame count from the sample and channel counts,
// runs its codec from setup to final flush, and returns false for the failures it checks. On the
// way back, ReadWave loads the data chunk as raw bytes, which Samples16 and Rms16 reduce to a
// loudness.
std::vector<float> SineFrames(uint32_t frames, uint16_t channels, uint32_t rate, double frequency, double amplitude) {
    // Widened before the multiplication so that a large frame count cannot overflow 32 bits.
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint16_t c = 0; c < channels; ++c) {
            // Each channel runs a quarter turn ahead of the one before: at frame 0 the first is 0
            // and the second is at full amplitude. Swapped or merged channels therefore show up as
            // different samples, while the loudness over whole periods stays equal.
            const double phase = 2.0 * M_PI * frequency * i / rate + c * M_PI / 2.0;
            samples[static_cast<size_t>(i) * channels + c] = static_cast<float>(amplitude * std::sin(phase));
        }
    }
    return samples;
}

std::vector<int32_t> SineInts(uint32_t frames, uint16_t channels, uint32_t rate, double frequency, double amplitude,
                              uint32_t bits) {
    const std::vector<float> floats = SineFrames(frames, channels, rate, frequency, amplitude);
    // The largest positive sample of the width, 32767 for 16 bits and 127 for 8. Amplitudes up to
    // 1.0 thus stay in range on both sides of zero.
    const double scale = std::ldexp(1.0, static_cast<int>(bits) - 1) - 1.0;
    std::vector<int32_t> samples(floats.size());
    for (size_t i = 0; i < floats.size(); ++i) samples[i] = static_cast<int32_t>(std::lround(floats[i] * scale));
    return samples;
}

bool WriteMp3Fixture(const std::string& path, const std::vector<float>& interleaved, uint16_t channels, uint32_t rate) {
    // Needs the LAME library to bind and to offer its integer entry points; otherwise no file is
    // written.
    if (LameBind() != 0 || !Lame.integerPath) return false;
    lame_global_flags* flags = Lame.init();
    if (flags == nullptr) return false;
    Lame.setNumChannels(flags, channels);
    Lame.setInSamplerate(flags, static_cast<int>(rate));
    // Setting the output rate to the input rate keeps LAME from choosing another one to suit the
    // bit rate.
    Lame.setOutSamplerate(flags, static_cast<int>(rate));
    Lame.setBrate(flags, 128);
    if (Lame.initParams(flags) < 0) {
        Lame.close(flags);
        return false;
    }
    const size_t frames = interleaved.size() / channels;
    // LAME takes one array per channel. For mono the right array is filled with zeros, and
    // channels past the second are not encoded.
    std::vector<int> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Full scale is that of a 32-bit int, so 0.5 becomes 1073741823. Samples must lie within
        // -1.0 to 1.0, or the product no longer fits.
        left[i] = static_cast<int>(interleaved[i * channels] * 2147483647.0);
        right[i] = channels > 1 ? static_cast<int>(interleaved[i * channels + 1] * 2147483647.0) : 0;
    }
    // LAME's worst case is 1.25 bytes per sample plus 7200, with some space on top: 44100 frames
    // get 78709 bytes.
    std::vector<unsigned char> out(frames * 5 / 4 + 7200 + 16384);
    int bytes = Lame.encodeBufferInt(flags, left.data(), right.data(), static_cast<int>(frames), out.data(),
                                     static_cast<int>(out.size()));
    bool ok = bytes >= 0;
    // The bytes are copied out before the flush reuses the same buffer. A negative count is an
    // error code, so it is raised to 0 to keep the range valid.
    std::vector<unsigned char> stream(out.begin(), out.begin() + std::max(bytes, 0));
    // LAME holds back the last samples until it is flushed; without this call the end of the
    // signal would be missing.
    bytes = Lame.encodeFlush(flags, out.data(), static_cast<int>(out.size()));
    ok = ok && bytes >= 0;
    if (bytes > 0) stream.insert(stream.end(), out.begin(), out.begin() + bytes);
    Lame.close(flags);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    ok = ok && std::fwrite(stream.data(), 1, stream.size(), file) == stream.size();
    // fclose comes first so that it runs even after a failed write, and its result counts because
    // buffered data may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

namespace {

// Write callback for the unseekable stream. A short write is reported as fatal, which makes the
// encoder stop and the fixture fail.
FLAC__StreamEncoderWriteStatus WriteToFile(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                           uint32_t, uint32_t, void* clientData) {
    FILE* file = static_cast<FILE*>(clientData);
    return std::fwrite(buffer, 1, bytes, file) == bytes ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                        : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

}  // namespace

bool WriteFlacFixture(const std::string& path, const std::vector<int32_t>& interleaved, uint16_t channels,
                      uint32_t bits, uint32_t rate, bool inOgg, bool withTotal) {
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr) return false;
    const uint32_t frames = static_cast<uint32_t>(interleaved.size() / channels);
    // libFLAC accepts these settings only before the encoder is initialized, so they are all made
    // first and the chain stops at the first refusal.
    bool ok = FLAC__stream_encoder_set_channels(encoder, channels) &&
              FLAC__stream_encoder_set_bits_per_sample(encoder, bits) &&
              FLAC__stream_encoder_set_sample_rate(encoder, rate) &&
              FLAC__stream_encoder_set_compression_level(encoder, 5) &&
              FLAC__stream_encoder_set_total_samples_estimate(encoder, withTotal ? frames : 0);
    FILE* plain = nullptr;
    if (ok) {
        FLAC__StreamEncoderInitStatus status;
        // The missing total is tested first, so it selects a native FLAC stream whatever `inOgg`
        // says. The two file variants below let libFLAC open, seek in and close the file itself.
        if (!withTotal) {
            // A stream written without seeking keeps the estimate (0) as its total-sample count.
            plain = std::fopen(path.c_str(), "wb");
            status = plain != nullptr ? FLAC__stream_encoder_init_stream(encoder, WriteToFile, nullptr, nullptr, nullptr, plain)
                                      : FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR;
        } else if (inOgg) {
            status = FLAC__stream_encoder_init_ogg_file(encoder, path.c_str(), nullptr, nullptr);
        } else {
            status = FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr);
        }
        ok = status == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    }
    // The count is in frames, not in single samples: 10000 stereo values are passed as 5000.
    if (ok) ok = FLAC__stream_encoder_process_interleaved(encoder, interleaved.data(), frames);
    // Finishing writes the last partial block, through the callback if there is one, so it has to
    // come before the file is closed. It stands left of `ok` so that it runs after an earlier
    // failure too.
    ok = FLAC__stream_encoder_finish(encoder) && ok;
    FLAC__stream_encoder_delete(encoder);
    if (plain != nullptr) ok = std::fclose(plain) == 0 && ok;
    return ok;
}

bool WriteVorbisFixture(const std::string& path, const std::vector<float>& interleaved, uint16_t channels, uint32_t rate) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(rate), 0.5f) != 0) {
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 12345);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the three header packets out, so that audio starts on a fresh page as Vorbis
    // in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file);
    }
    const size_t frames = interleaved.size() / channels;
    size_t position = 0;
    bool endOfStream = false;
    while (!endOfStream) {
        // 2500 frames go in as 1024, 1024 and 452. The next count is 0, which tells the encoder
        // that the signal has ended; empty input gets there at once.
        const size_t count = std::min<size_t>(1024, frames - position);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                for (uint16_t c = 0; c < channels; ++c) buffer[c][i] = interleaved[(position + i) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            position += count;
        }
        // Input chunks and encoder blocks do not line up, so one chunk may yield no block or
        // several, and all that are ready are drained before more input is given.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // Pages come out when they are full or when the last packet has arrived. That
                // packet carries the end mark, and the page holding it ends the outer loop.
                while (!endOfStream && ogg_stream_pageout(&stream, &page) != 0) {
                    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file);
                    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file);
                    if (ogg_page_eos(&page) != 0) endOfStream = true;
                }
            }
        }
    }
    // Released in reverse order of dependence: the block uses the encoder state, and that state
    // refers to `info`, which goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(file) == 0;
}

WaveContents ReadWave(const std::u16string& path) {
    WaveContents contents;
    DLWaveReader reader;
    contents.openResult = DLWaveReaderOpen(&reader, path.c_str(), 0);
    // After a failed open only `openResult` has been set here, so callers check it before trusting
    // the other fields.
    if (contents.openResult != 0) return contents;
    contents.formatTag = reader.format->formatTag;
    contents.channels = reader.format->channels;
    contents.sampleRate = reader.format->sampleRate;
    contents.bitsPerSample = reader.format->bitsPerSample;
    contents.frames = reader.sampleCount;
    contents.data.resize(reader.dataSize);
    // The explicit seek puts the read at the first sample wherever opening left the file position.
    mmioSeek(reader.handle, reader.dataOffset, SEEK_SET);
    mmioRead(reader.handle, contents.data.data(), reader.dataSize);
    DLWaveReaderClose(&reader);
    return contents;
}

std::vector<int16_t> Samples16(const WaveContents& wave) {
    // The bytes are taken as 16-bit samples without looking at the wave's width, so callers pass
    // 16-bit files; an odd last byte is dropped.
    std::vector<int16_t> samples(wave.data.size() / 2);
    std::memcpy(samples.data(), wave.data.data(), samples.size() * 2);
    return samples;
}

double Rms16(const std::vector<int16_t>& samples) {
    // Avoids dividing 0 by 0 for a file without samples.
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    // Summed as doubles, because a single square can reach 2^30 and a few of them would overflow
    // an int. All channels go into one value.
    for (int16_t sample : samples) sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / samples.size()) / 32768.0;
}
