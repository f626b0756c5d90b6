// The fixed GL state, the start-up check, the viewport, the frame clear and the vertex buffers (see
// gl_context.h). Relies on GL 1.5 buffer objects, GLU's extension lookup and ShowMessage for the
// missing-extension message. Main thread, with the view's context current.
#define GL_GLEXT_PROTOTYPES 1
#include "gui/gl_context.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>

#include "gui/toolkit/green_screen_option.h"
#include "gui/gui_gl_startup.h"
#include "gui/toolkit/view_rects.h"
#include "platform/message_box.h"
#include "platform/mouse_tracking.h"
#include "platform/rgb_color.h"

// Both names are 0 until GLCreateBuffers runs and 0 again after GLDeleteBuffers, so a test for 0
// tells the functions below whether a buffer exists.
uint32_t FrameVertexBuffer = 0;
uint32_t QuadVertexBuffer = 0;

namespace {

constexpr uint32_t kVersionTooOld = 4508;
constexpr uint32_t kTexturesTooSmall = 4509;

int32_t QueryMaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// gluCheckExtension matches a whole name in the space-separated list, so a longer name that merely
// starts the same does not count. A null list counts as not supported.
bool HasExtension(const char* name) {
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    if (extensions == nullptr) return false;
    return gluCheckExtension(reinterpret_cast<const GLubyte*>(name), extensions) == GL_TRUE;
}

void ReportMissingFramebufferExtension() {
    std::u16string text =
        u"Your graphics hardware does not support OpenGL extension GL_EXT_framebuffer_object. "
        u"Please write to ";
    text += kSupportEmailAddress;
    text += u" for more information.";
    ShowMessage(0, text.c_str(), 0);
}

}  // namespace

void GLSetDefaultState() {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

uint32_t GLCheckVersionAndTextureSize(const char* versionText, int32_t (*maxTextureSize)()) {
    float version = 0.0f;
    // sscanf stops at the first character that cannot belong to the number: "2.1 Mesa" reads as
    // 2.1 and passes, "1.4.0" reads as 1.4 and gives 4508. A null or unreadable text becomes 0.0
    // and so fails the version test too.
    if (versionText == nullptr || std::sscanf(versionText, "%f", &version) != 1) version = 0.0f;
    if (version < 1.9f) return kVersionTooOld;
    if (maxTextureSize() < 1024) return kTexturesTooSmall;
    return 0;
}

uint32_t GLCheckExtensions() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    uint32_t code = GLCheckVersionAndTextureSize(version, QueryMaxTextureSize);
    if (code != 0) return code;
    // A missing extension does not stop the start-up: the state and InitGuiGL still follow,
    // whereas a failed version or size check has already returned above.
    if (!HasExtension("GL_EXT_framebuffer_object")) ReportMissingFramebufferExtension();
    GLSetDefaultState();
    return InitGuiGL();
}

void GLSetupViewport(const Rect32* rect, int32_t windowType) {
    const Rect32& window = windowType == 3 ? MainViewRect : MenuWindowRect;
    // The window's rectangle is read as 16-bit edges.
    int32_t windowHeight = static_cast<int16_t>(window.bottom) - static_cast<int16_t>(window.top);
    int32_t height = rect->bottom - rect->top;
    // GL counts the viewport's y from the window's bottom edge, so the difference of the heights
    // puts the view at the top. At a backing scale of 1, a rect 600 high in a window 800 high
    // starts at y 200.
    glViewport(0, ToBackingY(windowHeight) - ToBackingY(height), ToBackingX(rect->right - rect->left),
               ToBackingY(height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is passed before top to turn the y axis over. Using rect's own edges puts a vertex at
    // rect's top-left corner on the viewport's top-left corner, wherever rect lies.
    glOrtho(ToBackingX(rect->left), ToBackingX(rect->right), ToBackingY(rect->bottom), ToBackingY(rect->top), 0.0,
            100.0);
    glMatrixMode(GL_MODELVIEW);
}

void GLClearFrame() {
    RGBColor colour = GreenScreen != 0 ? MakeRGBColor(0, 177, 64) : MakeRGBColor(0, 0, 0);
    glClearColor(static_cast<float>(RGBColorRed8(colour)) / 255.0f, static_cast<float>(RGBColorGreen8(colour)) / 255.0f,
                 static_cast<float>(RGBColorBlue8(colour)) / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool GLCreateBuffers() {
    // glGenBuffers overwrites the stored names without freeing their buffers, so GLDeleteBuffers
    // has to come first when buffers exist, as in RecreateViewObjects.
    glGenBuffers(1, &FrameVertexBuffer);
    glGenBuffers(1, &QuadVertexBuffer);
    return true;
}

void GLDeleteBuffers() {
    if (FrameVertexBuffer != 0) glDeleteBuffers(1, &FrameVertexBuffer);
    if (QuadVertexBuffer != 0) glDeleteBuffers(1, &QuadVertexBuffer);
    FrameVertexBuffer = 0;
    QuadVertexBuffer = 0;
}

bool GLUploadVertices(const GuiVertex* vertices, uint32_t n) {
    if (FrameVertexBuffer == 0) return false;
    glBindBuffer(GL_ARRAY_BUFFER, FrameVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * static_cast<GLsizeiptr>(sizeof(GuiVertex)), vertices,
                 GL_STREAM_DRAW);
    // While a buffer is bound, the gl...Pointer calls take their pointer as an offset into it, so
    // leaving it bound would break later code that passes client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void GLDrawVertices(uint32_t n) {
    if (FrameVertexBuffer == 0) return;
    // The batch is untextured: text and textured quads of the previous frame may have left texturing on.
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, FrameVertexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // The pointers are byte offsets into the bound buffer: four floats at 0, then four colour
    // bytes at 16 (4 x 4 bytes). A change to GuiVertex's layout must be matched here.
    glVertexPointer(4, GL_FLOAT, sizeof(GuiVertex), reinterpret_cast<const void*>(0));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GuiVertex), reinterpret_cast<const void*>(16));
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(n));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
