// PNG images as GL textures (see png_textures.h). Relies on libpng 1.6, whose errors return through
// setjmp inside the two small guarded steps below (nothing with a destructor lives across them), and on
// platform/file_layer.h to open files by UTF-16 path; other image bytes become PNG through
// gui/image_to_png.h. Main thread, with the GL context current.
#define GL_GLEXT_PROTOTYPES 1
#include "gui/toolkit/png_textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "gui/toolkit/gui_context_index.h"
#include "gui/toolkit/image_to_png.h"
#include "platform/file_layer.h"

std::array<std::unordered_map<uint32_t, TextureSize>, 4> TextureSizeTable;

namespace {

constexpr uint32_t kOpenFailed = 2;
constexpr uint32_t kNotPng = 3;
constexpr uint32_t kNoReadStruct = 4;
constexpr uint32_t kNoInfoStruct = 5;
constexpr uint32_t kNoEndInfoStruct = 6;
constexpr uint32_t kReadError = 7;
constexpr uint32_t kTooLarge = 10;

// The libpng structures of one decode, destroyed together.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;

    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() {
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr,
                                                    endInfo != nullptr ? &endInfo : nullptr);
    }

    // Creates the three structures; throws with the failing step's code.
    void Create(const char16_t* path) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png == nullptr) throw MakeTextureException(path, kNoReadStruct, 0);
        info = png_create_info_struct(png);
        if (info == nullptr) throw MakeTextureException(path, kNoInfoStruct, 0);
        endInfo = png_create_info_struct(png);
        if (endInfo == nullptr) throw MakeTextureException(path, kNoEndInfoStruct, 0);
    }
};

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The bytes a memory decode reads from, after the signature.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep destination, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->position) png_error(png, "PNG buffer overrun");
    std::memcpy(destination, source->data + source->position, count);
    source->position += count;
}

// The header and the expansions to 8-bit RGB or RGBA. False when libpng reported an error.
bool GuardedReadInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// The pixels into the row pointers. False when libpng reported an error.
bool GuardedReadImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    return true;
}

// Throws the GL step's code with the pending GL error, after deleting the texture in the slot.
void CheckGL(uint32_t code, uint32_t* slot) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    DeleteTexture(slot);
    throw MakeTextureException(u"PNG file", code, error);
}

void Upload(uint32_t* slot, bool created, uint32_t width, uint32_t height, GLenum format, const uint8_t* pixels) {
    CheckGL(11, slot);
    GLsizei w = static_cast<GLsizei>(width);
    GLsizei h = static_cast<GLsizei>(height);
    if (created) {
        glBindTexture(GL_TEXTURE_2D, *slot);
        CheckGL(13, slot);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        CheckGL(14, slot);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        CheckGL(15, slot);
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
        CheckGL(16, slot);
        GLint proxyWidth = 0;
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
        CheckGL(17, slot);
        if (proxyWidth == 0) {
            DeleteTexture(slot);
            throw MakeTextureException(u"PNG file", kTooLarge, 0x501);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
        CheckGL(18, slot);
    } else {
        glBindTexture(GL_TEXTURE_2D, *slot);
        CheckGL(19, slot);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE, pixels);
        CheckGL(20, slot);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    CheckGL(21, slot);
}

}  // namespace

bool GLTextureFromPNG(png_structp png, png_infop info, uint32_t* slot) {
    if (!GuardedReadInfo(png, info)) throw MakeTextureException(u"PNG file", kReadError, 0);
    const uint32_t imageWidth = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const GLenum format = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB ? GL_RGB : GL_RGBA;
    const size_t bytesPerPixel = format == GL_RGB ? 3 : 4;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Checked before anything is allocated, in size_t so no product wraps.
    const size_t width = (static_cast<size_t>(imageWidth) + 3) / 4 * 4;
    if (imageWidth == 0 || height == 0 || width > static_cast<size_t>(maxSize) ||
        static_cast<size_t>(height) > static_cast<size_t>(maxSize)) {
        throw MakeTextureException(u"PNG file", kTooLarge, 0x501);
    }
    const size_t rowBytes = bytesPerPixel * width;
    std::vector<uint8_t> pixels(rowBytes * height, 0);
    std::vector<png_bytep> rows(height);
    for (uint32_t i = 0; i < height; ++i) rows[i] = &pixels[rowBytes * (height - 1 - i)];
    if (!GuardedReadImage(png, rows.data())) throw MakeTextureException(u"PNG file", kReadError, 0);

    const bool created = *slot == 0;
    if (created) glGenTextures(1, slot);
    int32_t context = CurrentGuiContextIndex();
    if (context >= 0 && context < 4) {
        TextureSizeTable[static_cast<size_t>(context)][*slot] = {static_cast<uint32_t>(width), height};
    }
    Upload(slot, created, static_cast<uint32_t>(width), height, format, pixels.data());
    return true;
}

bool GLTextureFromPNGFile(const char16_t* path, uint32_t* slot) {
    std::unique_ptr<FILE, FileCloser> file(_wfopen(path, u"rb"));
    if (!file) throw MakeTextureException(path, kOpenFailed, 0);
    png_byte signature[8] = {};
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        throw MakeTextureException(path, kNotPng, 0);
    }
    PngReader reader;
    reader.Create(path);
    png_init_io(reader.png, file.get());
    try {
        return GLTextureFromPNG(reader.png, reader.info, slot);
    } catch (QDTextureException& exception) {
        if (exception.code == kReadError) exception = MakeTextureException(path, kReadError, 0);
        throw;
    }
}

bool GLTextureFromPNGMemory(const uint8_t* bytes, size_t length, uint32_t* slot) {
    if (bytes == nullptr || length == 0) return false;
    // Other image data is decoded on a PNG copy, no larger than the GL takes.
    std::vector<uint8_t> converted;
    if (length < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        converted = ImageBytesToPNG(bytes, length, static_cast<uint32_t>(std::max(maxSize, 0)));
        if (converted.empty()) return false;
        bytes = converted.data();
        length = converted.size();
    }
    PngReader reader;
    reader.Create(u"PNGMem");
    MemorySource source{bytes, length, 8};
    png_set_read_fn(reader.png, &source, ReadFromMemory);
    try {
        return GLTextureFromPNG(reader.png, reader.info, slot);
    } catch (QDTextureException& exception) {
        if (exception.code == kReadError) exception = MakeTextureException(u"PNGMem", kReadError, 0);
        throw;
    }
}

void DeleteTexture(uint32_t* slot) {
    if (*slot != 0) glDeleteTextures(1, slot);
    *slot = 0;
}
