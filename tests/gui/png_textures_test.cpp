// PNG images becoming textures: padding, row order, the expanded formats, replacing a texture in place,
// the failures with their codes, other image formats converted first, and particles drawn as sprites. The PNG fixtures are written by
// the test with libpng, the BMP by hand and the JPEG with FFmpeg's encoder.
#include <gtest/gtest.h>

#include <png.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gl_window_fixture.h"
#include "gui/frame_drawing.h"
#include "gui/gl_context.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/gui_context.h"
#include "gui/gui_gl_startup.h"
#include "editor/view/particle_effect.h"
#include "gui/toolkit/png_textures.h"
#include "gui/toolkit/skin_textures.h"
#include "gui/textured_quad.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "support/temp_home.h"

namespace {

// The tests fill this struct by position, as in {30, 10, PNG_COLOR_TYPE_RGBA, 8, false, false}, so
// a field added in the middle or moved changes the meaning of those lists, often without a compile
// error.
struct PngSpec {
    uint32_t width;
    uint32_t height;
    int colourType;
    int bitDepth;
    bool interlaced;
    bool transparentKey;  // a tRNS chunk making index 0 / grey 0 transparent
};

// libpng calls this with successive pieces of the file while it writes. The io pointer is the
// vector handed to png_set_write_fn, so that vector has to outlive the write struct; appending
// keeps the pieces in file order.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Channels per pixel of a colour type as written.
int Channels(int colourType) {
    // Palette and plain grey images fall to the default: a single sample per pixel, which is the
    // palette index or the grey level.
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGBA: return 4;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        default: return 1;
    }
}

// A PNG whose pixel (x, y) is "red" x * 8, "green" y * 20 (grey images: x * 8), alpha 255.
std::vector<uint8_t> MakePng(const PngSpec& spec) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a non-zero value. The write struct is then
    // released and an empty vector returned, which a caller can tell from a real PNG.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, AppendBytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes it out ahead of the pixel
    // data. Entry i is the colour (i, 0, 0), so an index of x * 8 expands to a red of x * 8 and
    // palette images can be checked with the same numbers as truecolour ones.
    if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(256);
        for (int i = 0; i < 256; ++i) palette[i] = {static_cast<png_byte>(i), 0, 0};
        png_set_PLTE(png, info, palette.data(), 256);
        if (spec.transparentKey) {
            // A tRNS chunk may be shorter than the palette, and entries beyond its end count as
            // opaque. One zero byte therefore makes just index 0 transparent, which is the index
            // of pixel (0, 0).
            png_byte alpha[1] = {0};
            png_set_tRNS(png, info, alpha, 1, nullptr);
        }
    }
    png_write_info(png, info);
    const int bytesPerSample = spec.bitDepth == 16 ? 2 : 1;
    // The row size assumes whole bytes per sample, so the bit depth must be 8 or 16; smaller
    // depths would need packed pixels. A 30 pixel RGBA row at 8 bits takes 120 bytes, a 12 pixel
    // RGB row at 16 bits takes 72.
    const size_t rowBytes = spec.width * Channels(spec.colourType) * bytesPerSample;
    std::vector<std::vector<uint8_t>> rows(spec.height, std::vector<uint8_t>(rowBytes));
    for (uint32_t y = 0; y < spec.height; ++y) {
        for (uint32_t x = 0; x < spec.width; ++x) {
            // The casts wrap from x = 32 (256) and y = 13 (260) on. Tests that compare colours
            // stay within 30 x 10 pixels, where the largest values are 232 and 180.
            const uint8_t values[4] = {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 20), 0, 255};
            for (int c = 0; c < Channels(spec.colourType); ++c) {
                uint8_t value = values[c];
                // Channel 1 of a grey image with alpha is the alpha, not green. Without this line
                // it would take y * 20, and the top row would be fully transparent.
                if (spec.colourType == PNG_COLOR_TYPE_GRAY_ALPHA && c == 1) value = 255;
                // A 16-bit sample gets the same byte in both halves, so 24 becomes 0x1818. Byte
                // order then makes no difference, and reducing the sample to 8 bits gives 24
                // again.
                for (int b = 0; b < bytesPerSample; ++b) {
                    rows[y][(x * Channels(spec.colourType) + c) * bytesPerSample + b] = value;
                }
            }
        }
    }
    // png_write_image takes the whole image at once and makes the Adam7 passes itself, so
    // interlaced specs need no loop of their own. The pointers refer into rows, which must not be
    // resized before the call.
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows) rowPointers.push_back(row.data());
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The signature and header chunk of an RGBA image of the given size, then the head of an empty data
// chunk: enough for the header to be read, no pixels.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The writing sits inside the zero branch, so after a libpng error control skips to the
    // clean-up below, and the caller gets whatever bytes had been written by then.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &bytes, AppendBytes, nullptr);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // This writes the signature and the chunks that precede the pixels, and the struct is then
        // destroyed without png_write_end. No row memory is needed, however large the announced
        // size is.
        png_write_info(png, info);
    }
    png_destroy_write_struct(&png, &info);
    // Four length bytes of zero and the chunk type. libpng's info reading goes on until it meets
    // the first IDAT chunk, so without this head it would run out of data before the size could be
    // looked at.
    const uint8_t dataChunkHead[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    bytes.insert(bytes.end(), dataChunkHead, dataChunkHead + 8);
    return bytes;
}

// Writes the lowest byte first, as BMP headers need, whatever the byte order of the machine: the
// value 54 in 4 bytes becomes 54, 0, 0, 0.
void PutLittle(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 24-bit BMP whose pixel (x, y) is red x * 8, green y * 20, blue 0; the header may claim another size.
std::vector<uint8_t> MakeBmp(uint32_t width, uint32_t height, uint32_t claimedWidth, uint32_t claimedHeight) {
    // BMP rows are padded to a multiple of four bytes. 30 pixels take 90 bytes and are rounded up
    // to 92; 4 pixels take 12 and need no padding.
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bytes = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, and the same number is written
    // below as the offset of the pixels. For 30 x 10 pixels the file size is 54 + 92 * 10 = 974.
    PutLittle(&bytes, 54 + rowBytes * height, 4);
    PutLittle(&bytes, 0, 4);
    PutLittle(&bytes, 54, 4);
    PutLittle(&bytes, 40, 4);
    // Just these two fields carry the claimed size; the byte counts and the pixel rows follow the
    // real one. An image claiming 200000 x 200000 can thus be a file of about a hundred bytes. The
    // positive height also tells readers that the rows are stored bottom-up.
    PutLittle(&bytes, claimedWidth, 4);
    PutLittle(&bytes, claimedHeight, 4);
    PutLittle(&bytes, 1, 2);
    PutLittle(&bytes, 24, 2);
    PutLittle(&bytes, 0, 4);
    PutLittle(&bytes, rowBytes * height, 4);
    PutLittle(&bytes, 2835, 4);
    PutLittle(&bytes, 2835, 4);
    PutLittle(&bytes, 0, 4);
    PutLittle(&bytes, 0, 4);
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t y = height - 1 - row;  // rows are stored bottom-up
        for (uint32_t x = 0; x < width; ++x) {
            // 24-bit BMP pixels are stored blue, green, red, so red is pushed last.
            bytes.push_back(0);
            bytes.push_back(static_cast<uint8_t>(y * 20));
            bytes.push_back(static_cast<uint8_t>(x * 8));
        }
        for (uint32_t pad = width * 3; pad < rowBytes; ++pad) bytes.push_back(0);
    }
    return bytes;
}

// A width x height JPEG of one colour given as full-range Y, Cb, Cr; empty when the encoder is missing.
std::vector<uint8_t> MakeJpeg(int width, int height, uint8_t luma, uint8_t blue, uint8_t red) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (encoder == nullptr) return {};
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    // Full-range 4:2:0: the two chroma planes have half the width and height, rounded up. For 30 x
    // 10 pixels they are 15 x 5, which is where the (width + 1) / 2 and (height + 1) / 2 below
    // come from.
    codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // A video encoder does not open without a time base. The value has no bearing on a single
    // picture.
    codec->time_base = {1, 25};
    std::vector<uint8_t> jpeg;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = codec->pix_fmt;
    if (avcodec_open2(codec, encoder, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
        // The planes are filled row by row because linesize, the distance between rows, may be
        // larger than the width.
        for (int y = 0; y < height; ++y) std::memset(frame->data[0] + y * frame->linesize[0], luma, width);
        for (int y = 0; y < (height + 1) / 2; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], blue, (width + 1) / 2);
            std::memset(frame->data[2] + y * frame->linesize[2], red, (width + 1) / 2);
        }
        // One frame goes in and one packet comes out; an MJPEG packet is a complete JPEG file. If
        // any step fails, the vector stays empty and the clean-up below still runs.
        if (avcodec_send_frame(codec, frame) == 0 && avcodec_receive_packet(codec, packet) == 0) {
            jpeg.assign(packet->data, packet->data + packet->size);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    return jpeg;
}

// Tests load into the slot texture_ and then inspect it through TexturePixels, the size table or
// pixels read back from the window. The slot is released in TearDown, so a test that stops at a
// failed ASSERT does not leave its texture behind.
class PngTextures : public GLWindowFixture {
protected:
    // The texture goes first, while the fixture's window has not been torn down yet, because
    // deleting a GL texture needs a current context.
    void TearDown() override {
        DeleteTexture(&texture_);
        GLWindowFixture::TearDown();
    }

    // The texture's RGBA pixels, bottom row first, as the GL holds them.
    std::vector<uint8_t> TexturePixels(uint32_t* width, uint32_t* height) {
        // The size is asked of the GL rather than taken from the image, so that padding added by
        // the loader shows up in the returned width. Image pixel (x, y) is at ((height - 1 - y) *
        // width + x) * 4 in the result.
        GLint w = 0;
        GLint h = 0;
        glBindTexture(GL_TEXTURE_2D, texture_);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // Rows are packed without gaps, which the index arithmetic in the tests relies on. The
        // vector must already have its full size, since glGetTexImage writes width * height * 4
        // bytes into it.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        *width = static_cast<uint32_t>(w);
        *height = static_cast<uint32_t>(h);
        return pixels;
    }

    // Hands back a copy of the thrown exception so that a test can check its code, path and
    // detail. A load that returns false counts as a failure here too, just like one that succeeds:
    // the caller expects a throw.
    static QDTextureException LoadFailure(const std::vector<uint8_t>& bytes, uint32_t* slot) {
        try {
            GLTextureFromPNGMemory(bytes.data(), bytes.size(), slot);
        } catch (const QDTextureException& exception) {
            return exception;
        }
        ADD_FAILURE() << "the load should have failed";
        return {};
    }

    // The slot the loaders fill: 0 while empty, otherwise a GL texture name. Loading while it
    // holds a name replaces that texture's pixels.
    uint32_t texture_ = 0;
};

TEST_F(PngTextures, AnOddWidthIsPaddedToFourAndRowsAreStoredBottomUp) {
    std::vector<uint8_t> png = MakePng({30, 10, PNG_COLOR_TYPE_RGBA, 8, false, false});
    ASSERT_TRUE(GLTextureFromPNGMemory(png.data(), png.size(), &texture_));
    ASSERT_NE(texture_, 0u);
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels = TexturePixels(&width, &height);
    EXPECT_EQ(width, 32u) << "30 pixels should be padded to 32";
    EXPECT_EQ(height, 10u);
    EXPECT_EQ(TextureSizeTable[3][texture_].width, 32u) << "the size table records the padded width";
    EXPECT_EQ(TextureSizeTable[3][texture_].height, 10u);
    // GL row 0 is the image's last row (y = 9): green 180.
    EXPECT_EQ(pixels[1], 180) << "the image's bottom row should be the texture's first";
    // Row 9 from the bottom is image row 0, and the stride is the padded 32, not 30. The red is 5
    // * 8 = 40, and the green is 0 because y is 0.
    EXPECT_EQ(pixels[(9 * 32 + 5) * 4 + 0], 40) << "pixel (5, 0) keeps its red";
    EXPECT_EQ(pixels[(9 * 32 + 5) * 4 + 1], 0);
    // Columns 30 and 31 are the padding. The four bytes are combined with OR, which gives 0 only
    // if all of them are 0, so alpha is covered as well.
    for (uint32_t x = 30; x < 32; ++x) {
        const uint8_t* padding = &pixels[(9 * 32 + x) * 4];
        EXPECT_EQ(padding[0] | padding[1] | padding[2] | padding[3], 0) << "padding column " << x
                                                                        << " should be transparent black";
    }
}

TEST_F(PngTextures, PaletteGrey16BitAndInterlacedImagesAreExpanded) {
    struct Case {
        const char* what;
        PngSpec spec;
        uint8_t red;  // of pixel (3, 2)
        uint8_t alphaAtOrigin;
    };
    // The specs share one size and one pixel formula, so the expected red of pixel (3, 2) is 3 * 8
    // = 24 throughout, whether it was stored as an index, a grey level, a 16-bit sample or in
    // interlaced passes.
    const Case cases[] = {
        {"palette", {12, 6, PNG_COLOR_TYPE_PALETTE, 8, false, false}, 24, 255},
        {"palette with a transparent index", {12, 6, PNG_COLOR_TYPE_PALETTE, 8, false, true}, 24, 0},
        {"grey", {12, 6, PNG_COLOR_TYPE_GRAY, 8, false, false}, 24, 255},
        {"grey with alpha", {12, 6, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false}, 24, 255},
        {"16-bit truecolour", {12, 6, PNG_COLOR_TYPE_RGB, 16, false, false}, 24, 255},
        {"interlaced", {12, 6, PNG_COLOR_TYPE_RGBA, 8, true, false}, 24, 255},
    };
    for (const Case& test : cases) {
        std::vector<uint8_t> png = MakePng(test.spec);
        ASSERT_FALSE(png.empty()) << test.what;
        ASSERT_TRUE(GLTextureFromPNGMemory(png.data(), png.size(), &texture_)) << test.what;
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels = TexturePixels(&width, &height);
        // 12 is already a multiple of four, so no padding is expected and the width serves as the
        // stride below.
        ASSERT_EQ(width, 12u) << test.what;
        // With 12 x 6 pixels, y = 2 lies in row 3 from the bottom: (3 * 12 + 3) * 4 = 156.
        const size_t at = ((height - 1 - 2) * width + 3) * 4;
        EXPECT_EQ(pixels[at], test.red) << test.what << ": pixel (3, 2) should keep its red";
        const size_t origin = ((height - 1) * width) * 4;
        EXPECT_EQ(pixels[origin + 3], test.alphaAtOrigin) << test.what << ": alpha of pixel (0, 0)";
        // The slot is released between cases, so that a case is not loaded over the previous one's
        // texture; replacing in place has a test of its own.
        DeleteTexture(&texture_);
    }
}

TEST_F(PngTextures, LoadingIntoAnOccupiedSlotReplacesThePixelsUnderTheSameName) {
    std::vector<uint8_t> first = MakePng({8, 4, PNG_COLOR_TYPE_RGBA, 8, false, false});
    ASSERT_TRUE(GLTextureFromPNGMemory(first.data(), first.size(), &texture_));
    const uint32_t name = texture_;
    std::vector<uint8_t> second = MakePng({8, 4, PNG_COLOR_TYPE_GRAY, 8, false, false});
    ASSERT_TRUE(GLTextureFromPNGMemory(second.data(), second.size(), &texture_));
    EXPECT_EQ(texture_, name) << "a slot holding a texture keeps its name";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels = TexturePixels(&width, &height);
    // In the coloured image pixel (3, 2) has green 2 * 20 = 40; in the grey one all three colours
    // are 3 * 8 = 24. Green therefore tells the two images apart, while red would be 24 in both.
    const size_t at = ((height - 1 - 2) * width + 3) * 4;
    EXPECT_EQ(pixels[at + 1], 24) << "grey pixels should have replaced the coloured ones";
}

TEST_F(PngTextures, FailuresThrowTheirCodes) {
    std::vector<uint8_t> png = MakePng({16, 16, PNG_COLOR_TYPE_RGBA, 8, false, false});
    // The first half keeps the PNG signature, so the bytes are still taken for a PNG and the load
    // fails later, when the reader asks for more than there is.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    QDTextureException overrun = LoadFailure(truncated, &texture_);
    EXPECT_EQ(overrun.code, 7u) << "truncated data should end in a read error";
    EXPECT_EQ(std::u16string(overrun.path), u"PNGMem");
    EXPECT_EQ(texture_, 0u);

    // A header announcing 60000 x 60000 pixels (13 GiB) is refused before any pixel memory is taken.
    std::vector<uint8_t> huge = PngHeaderOnly(60000, 60000);
    QDTextureException tooLarge = LoadFailure(huge, &texture_);
    EXPECT_EQ(tooLarge.code, 10u) << "an image larger than the GL allows must be refused";
    EXPECT_EQ(tooLarge.detail, 0x501u);
    EXPECT_EQ(texture_, 0u);

    const std::filesystem::path home(TestHomeFolder());
    // The path is kept as UTF-16 because the loader takes it in that form and the exception is
    // expected to carry it back unchanged.
    const std::u16string notPng = (home / "not_a_png.png").u16string();
    {
        FILE* file = std::fopen((home / "not_a_png.png").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("this is text, not an image", file);
        std::fclose(file);
    }
    // The file loader throws for data that is not a PNG, while the memory loader answers false for
    // it, as BytesThatAreNotAnImageLeaveTheSlotAlone checks.
    try {
        GLTextureFromPNGFile(notPng.c_str(), &texture_);
        ADD_FAILURE() << "a text file must not load as a PNG";
    } catch (const QDTextureException& exception) {
        EXPECT_EQ(exception.code, 3u);
        EXPECT_EQ(std::u16string(exception.path), notPng);
    }
    // Nothing creates this file. Code 2 against code 3 above lets a caller tell a file that is not
    // there from one with the wrong contents.
    const std::u16string missing = (home / "missing.png").u16string();
    try {
        GLTextureFromPNGFile(missing.c_str(), &texture_);
        ADD_FAILURE() << "a missing file must not load";
    } catch (const QDTextureException& exception) {
        EXPECT_EQ(exception.code, 2u);
    }
}

TEST_F(PngTextures, AFileLoadsLikeTheSameBytesInMemory) {
    std::vector<uint8_t> png = MakePng({30, 10, PNG_COLOR_TYPE_RGB, 8, false, false});
    const std::filesystem::path path = std::filesystem::path(TestHomeFolder()) / "image.png";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    // Closing flushes the buffered bytes; the loader opens the file by its path and could
    // otherwise find it incomplete.
    std::fclose(file);
    ASSERT_TRUE(GLTextureFromPNGFile(path.u16string().c_str(), &texture_));
    EXPECT_EQ(TextureSizeTable[3][texture_].width, 32u);
}

TEST_F(PngTextures, BytesThatAreNotAnImageLeaveTheSlotAlone) {
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // The answer is false without an exception: one thrown here would end the test as a failure.
    EXPECT_FALSE(GLTextureFromPNGMemory(text.data(), text.size(), &texture_));
    EXPECT_EQ(texture_, 0u);
}

TEST_F(PngTextures, ATexturedQuadShowsTheImageUprightAndTinted) {
    ASSERT_EQ(GLCheckExtensions(), 4507u);
    // 4 x 2 pixels: green 0 in the top row, 20 in the bottom row; red 0, 8, 16, 24 from left to right.
    // The samples are taken at texel centres (the edges blend with the wrapped opposite side).
    std::vector<uint8_t> png = MakePng({4, 2, PNG_COLOR_TYPE_RGBA, 8, false, false});
    ASSERT_TRUE(GLTextureFromPNGMemory(png.data(), png.size(), &texture_));
    MainViewRect = {0, 0, kHeight, kWidth};
    GLSetupViewport(&MainViewRect, 3);
    GLClearFrame();
    GLDrawTexturedQuad(0, 255, false, 255, 255, 255, 0, 0, 50, 50);  // texture 0: nothing
    // The quad covers x 100 to 180 and y 20 to 100, so a texel of the 4 x 2 image is 20 wide and
    // 40 high. The row centres are at y 40 and 80, and the centre of the right column is at x 170,
    // where red is 24.
    GLDrawTexturedQuad(texture_, 255, false, 255, 255, 255, 100, 20, 80, 80);
    glFinish();
    EXPECT_EQ(PixelAt(10, 10), (std::array<uint8_t, 3>{0, 0, 0})) << "texture 0 must draw nothing";
    EXPECT_LE(PixelAt(140, 40)[1], 3) << "the image's top row should be drawn at the top";
    EXPECT_GE(PixelAt(140, 80)[1], 17) << "the image's bottom row should be drawn at the bottom";
    EXPECT_GE(PixelAt(170, 40)[0], 20) << "the image's right column should be drawn at the right";
    EXPECT_EQ(PixelAt(90, 60), (std::array<uint8_t, 3>{0, 0, 0})) << "left of the quad the frame stays clear";

    // Highlighted, the orange tint replaces the given one.
    GLClearFrame();
    // The given tint has no red, so red on the screen has to come from the highlight. The sample
    // at x 70 is the centre of the right column (60 to 80), the one with the most red.
    GLDrawTexturedQuad(texture_, 255, true, 0, 0, 255, 0, 0, 80, 80);
    glFinish();
    std::array<uint8_t, 3> tinted = PixelAt(70, 40);
    EXPECT_EQ(tinted[2], 0) << "the highlight replaces the given blue tint";
    EXPECT_GT(tinted[0], 0) << "the highlight tints with orange";
    FreeGuiResources();
}

TEST_F(PngTextures, ATexturedQuadAfterTheUntexturedBatchStillShowsTheImage) {
    ASSERT_EQ(GLCheckExtensions(), 4507u);
    std::vector<uint8_t> png = MakePng({4, 2, PNG_COLOR_TYPE_RGBA, 8, false, false});
    ASSERT_TRUE(GLTextureFromPNGMemory(png.data(), png.size(), &texture_));
    MainViewRect = {0, 0, kHeight, kWidth};
    GLSetupViewport(&MainViewRect, 3);
    GLClearFrame();
    GLDrawVertices(0);  // every frame's batch switches texturing off
    GLDrawTexturedQuad(texture_, 255, false, 255, 255, 255, 100, 20, 80, 80);
    glFinish();
    // A quad drawn without its texture would be plain white here, with green 255; the image's top
    // row has green 0.
    EXPECT_LE(PixelAt(140, 40)[1], 3) << "the image, not a white quad, should be drawn after the batch";
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE) << "the quad should leave texturing as it found it";
    FreeGuiResources();
}

}  // namespace

TEST_F(PngTextures, OtherImageFormatsAreConvertedBeforeTheyLoad) {
    const std::vector<uint8_t> bmp = MakeBmp(30, 10, 30, 10);
    ASSERT_TRUE(GLTextureFromPNGMemory(bmp.data(), bmp.size(), &texture_)) << "a BMP should load";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels = TexturePixels(&width, &height);
    EXPECT_EQ(width, 32u) << "a converted image is padded like a PNG";
    EXPECT_EQ(TextureSizeTable[3][texture_].width, 32u) << "the size table records the converted image";
    EXPECT_EQ(TextureSizeTable[3][texture_].height, 10u);
    // The same position as in the PNG padding test: row 9 from the bottom, column 5, stride 32.
    // The pointer refers into pixels and must not be used once that vector is assigned again
    // below.
    const uint8_t* topLeftPlusFive = &pixels[(9 * 32 + 5) * 4];
    EXPECT_EQ(topLeftPlusFive[0], 40) << "pixel (5, 0) should keep its red through the conversion";
    EXPECT_EQ(topLeftPlusFive[1], 0) << "pixel (5, 0) should keep its green through the conversion";
    EXPECT_EQ(topLeftPlusFive[3], 255) << "a picture without alpha should be opaque";
    EXPECT_EQ(pixels[1], 180) << "the picture's bottom row should be the texture's first";

    // Orange as full-range Y, Cb, Cr: about (200, 100, 50).
    const std::vector<uint8_t> jpeg = MakeJpeg(30, 10, 124, 86, 182);
    ASSERT_FALSE(jpeg.empty()) << "the test could not make a JPEG";
    const uint32_t name = texture_;
    ASSERT_TRUE(GLTextureFromPNGMemory(jpeg.data(), jpeg.size(), &texture_)) << "a JPEG should load";
    EXPECT_EQ(texture_, name) << "a converted image should replace the slot's pixels in place";
    pixels = TexturePixels(&width, &height);
    // Row 5, column 15 lies well away from the two padding columns. The picture has one colour, so
    // row order does not matter, and the tolerance of 10 allows for JPEG's losses.
    const uint8_t* middle = &pixels[(5 * 32 + 15) * 4];
    EXPECT_NEAR(middle[0], 200, 10) << "the JPEG's red";
    EXPECT_NEAR(middle[1], 100, 10) << "the JPEG's green";
    EXPECT_NEAR(middle[2], 50, 10) << "the JPEG's blue";

    // A header that claims far more pixels than the GL takes is refused before anything is decoded.
    uint32_t untouched = 0;
    // Sixteen real pixels under a header claiming 200000 x 200000. Unlike an oversized PNG, which
    // throws, an oversized image of another format makes the loader answer false.
    const std::vector<uint8_t> huge = MakeBmp(4, 4, 200000, 200000);
    EXPECT_FALSE(GLTextureFromPNGMemory(huge.data(), huge.size(), &untouched)) << "an oversized image loaded";
    EXPECT_EQ(untouched, 0u) << "a refused image must leave the slot empty";
}

TEST_F(PngTextures, ParticlesShrinkAndFadeWithTheLifeTheyHaveLeft) {
    ASSERT_EQ(GLCheckExtensions(), 4507u);
    // An opaque white sprite leaves the particle's own colour and alpha as the only things that
    // shape the pixels checked below.
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    png_image sprite;
    std::memset(&sprite, 0, sizeof sprite);
    sprite.version = PNG_IMAGE_VERSION;
    sprite.width = 4;
    sprite.height = 4;
    sprite.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and just reports the size needed; the second writes the file
    // and sets size to the bytes used, which is why size and not png.size() goes to the loader.
    ASSERT_NE(png_image_write_to_memory(&sprite, nullptr, &size, 0, white.data(), 0, nullptr), 0);
    std::vector<uint8_t> png(size);
    ASSERT_NE(png_image_write_to_memory(&sprite, png.data(), &size, 0, white.data(), 0, nullptr), 0);
    ASSERT_TRUE(GLTextureFromPNGMemory(png.data(), size, &texture_));
    // The skin's slot is pointed at the test's sprite while the particles are drawn. It is shared
    // state, so the old name is kept and put back at the end.
    uint32_t* skinSlot = SkinTextureSlot("Starburst_Small.png");
    const uint32_t skinSprite = *skinSlot;
    *skinSlot = texture_;
    MainViewRect = {0, 0, kHeight, kWidth};
    GLSetupViewport(&MainViewRect, 3);
    GLClearFrame();
    // With this zoom and scroll a particle at x lands on screen x * 2 - 10: 30 becomes 50 and 75
    // becomes 140, the columns sampled below.
    ViewZoomX = 2.0f;
    ViewScrollX = 10.0f;

    // Half its long life left: a 40-point red particle shows 20 points wide at half its alpha.
    // At x 30 (screen 50) and 20 points above the editing area's bottom (screen 120 - 40 - 20 = 60).
    // The particles' age is taken at the frame's clock.
    const uint32_t savedFrameTime = FrameTimeMs;
    // The first particle starts 500000 ms before this time with a life of 1000000 ms, so exactly
    // half is left. The second starts 5000 ms before it with a life of 1000 ms and is past its
    // end.
    const int32_t now = 2000000;
    FrameTimeMs = static_cast<uint32_t>(now);
    ParticleTable[0] = Particle{{30, 20, 0}, {30, 20, 0}, {0, 0, 0}, 40, now - 500000, now - 500000, 1000000,
                                0xFFFF0000u, 0};
    // At the end of its life: 1 point wide and transparent, though its size is large.
    ParticleTable[1] = Particle{{75, 20, 0}, {75, 20, 0}, {0, 0, 0}, 40, now - 5000, now - 5000, 1000, 0xFF00FF00u, 0};
    DrawParticles(static_cast<float>(kHeight));
    glFinish();
    // Shrunk to 20 points, the particle covers x 40 to 60 and y 50 to 70. So x 58 is inside, while
    // x 62 and y 49 are just outside. Half of red 255 over the cleared black frame gives about
    // 128.
    const std::array<uint8_t, 3> centre = PixelAt(50, 60);
    EXPECT_NEAR(centre[0], 128, 6) << "a particle with half its life left should show at half its alpha";
    EXPECT_EQ(centre[1], 0) << "the particle should keep its colour";
    EXPECT_GT(PixelAt(58, 60)[0], 100) << "the particle should still cover 8 points right of its centre";
    EXPECT_EQ(PixelAt(62, 60)[0], 0) << "the particle should have shrunk to half its size";
    EXPECT_EQ(PixelAt(50, 49)[0], 0) << "the particle should be centred on its point";
    EXPECT_EQ(PixelAt(140, 60)[1], 0) << "a particle at the end of its life should be transparent";

    // The clock, the particles, the skin slot and the view's zoom and scroll are globals that
    // outlive the test, so they are set back before the next one draws.
    FrameTimeMs = savedFrameTime;
    FreeParticles();
    *skinSlot = skinSprite;
    ViewZoomX = 4.0f;
    ViewScrollX = 0.0f;
    FreeGuiResources();
}
