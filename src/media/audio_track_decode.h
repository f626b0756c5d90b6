// One audio track of a media file decoded into an extensible wave file of 16-bit stereo 44100 Hz PCM:
// the FFmpeg libraries (libavformat, libavcodec, libswresample) stand for the system media framework's
// reader and WAVE writer. The header is the WAVE_FORMAT_EXTENSIBLE one that media/wav_extensible_to_pcm.h
// accepts. Relies on the file layer for the written file. No state; the calling thread.
#pragma once

#include <cstdint>
#include <string>

// The format every track is converted to.
constexpr uint32_t kImportSampleRate = 44100;
constexpr uint16_t kImportChannels = 2;
constexpr uint16_t kImportBitsPerSample = 16;

// The highest source rate a track is converted from: 16 x 48 kHz, the top rate of PCM recording
// formats. The resampler's filter grows with the ratio to the output rate, so a rate claimed by a
// crafted header (hundreds of MHz) would ask it for gigabytes; a track above this fails as unreadable.
constexpr int kMaxImportSourceRate = 768000;

// Bytes of the extensible header: "RIFF" form, a 40-byte "fmt " chunk and the "data" chunk header.
constexpr uint32_t kExtensibleHeaderBytes = 68;

// Opens the source afresh (sourcePath: a UTF-8 file-system path), decodes its audio stream number
// trackNumber (0 = the first audio stream, counted among audio streams only) from its start and writes
// it to extensiblePath: the extensible header (extension size 22, valid bits 16, channel mask 3, PCM
// sub-format) and the samples, interleaved s16 stereo at 44100 Hz. A mono track goes to both channels
// at full level; more channels are mixed down. A damaged packet is skipped; a file cut short gives the
// audio it holds. Returns true when the file was written; false, leaving whatever was written, when the
// source, the track or its decoder cannot be opened, a frame's rate is not from 1 to kMaxImportSourceRate
// or the file cannot be written.
bool DecodeAudioTrackToExtensible(const std::string& sourcePath, uint32_t trackNumber,
                                  const char16_t* extensiblePath);
