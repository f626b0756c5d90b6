// The video window's picture area (see video_window_surface.h). Fixed-function GL 2.1: the texture is
// drawn as one quad in an orthographic projection of the window's drawable pixels. Sets every piece of
// state it relies on and leaves the shared context's state as the interface expects it (2-D textures
// on, blending on), since the views set theirs afresh each frame.
#include "app/dialogs/video_window_surface.h"

#include <GL/gl.h>

#include <algorithm>

#include "gui/main_opengl_view.h"

// Draws video pictures into an SDL window through a GL context that may be shared with other
// views. Both show and redraw work between begin, which remembers the current window and context
// and switches over, and end, which swaps the buffers and switches back. The texture is only valid
// in the context it was made in, so begin forgets it whenever a different context is chosen.
VideoWindowSurface::VideoWindowSurface(SDL_Window* window) : window_(window) {}

VideoWindowSurface::~VideoWindowSurface() {
    if (window_ == nullptr) return;
    const bool contextAlive = textureContext_ != nullptr &&
                              (textureContext_ == ownContext_ || textureContext_ == QDOpenGLView::SharedContext());
    // If begin picks a different context from the texture's, it sets texture_ to 0, which
    // glDeleteTextures ignores. A texture left in the own context goes with that context below.
    if (texture_ != 0 && contextAlive && begin()) {
        glDeleteTextures(1, &texture_);
        texture_ = 0;
        SDL_GL_MakeCurrent(previousWindow_, previousContext_);
    }
    if (ownContext_ != nullptr) SDL_GL_DeleteContext(ownContext_);
}

bool VideoWindowSurface::begin() {
    if (window_ == nullptr) return false;
    previousWindow_ = SDL_GL_GetCurrentWindow();
    previousContext_ = SDL_GL_GetCurrentContext();
    SDL_GLContext context = QDOpenGLView::SharedContext();
    if (context == nullptr) {
        // Created at the first need and kept; the shared context takes precedence as soon as there
        // is one.
        if (ownContext_ == nullptr) ownContext_ = SDL_GL_CreateContext(window_);
        context = ownContext_;
    }
    if (context == nullptr || SDL_GL_MakeCurrent(window_, context) != 0) {
        SDL_GL_MakeCurrent(previousWindow_, previousContext_);
        return false;
    }
    // A texture made in a context that is gone went with it.
    if (context != textureContext_) {
        // The name is dropped, not deleted, since in the new context it could denote another
        // texture. The zero size makes show allocate storage afresh.
        texture_ = 0;
        textureWidth_ = 0;
        textureHeight_ = 0;
        textureContext_ = context;
    }
    return true;
}

void VideoWindowSurface::end() {
    SDL_GL_SwapWindow(window_);
    if (previousWindow_ != nullptr) SDL_GL_MakeCurrent(previousWindow_, previousContext_);
}

void VideoWindowSurface::show(const VideoPicture& picture) {
    // begin() is tested last, so a picture that is turned away causes no context switch.
    if (picture.width <= 0 || picture.height <= 0 || picture.rgba.empty() || !begin()) return;
    if (texture_ == 0) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Views sharing the context may have changed the unpacking state. Row length 0 means rows
    // exactly as wide as the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (picture.width != textureWidth_ || picture.height != textureHeight_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.rgba.data());
        textureWidth_ = picture.width;
        textureHeight_ = picture.height;
    } else {
        // The size is unchanged, so the existing storage and its filter settings are reused.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.rgba.data());
    }
    draw();
    end();
}

void VideoWindowSurface::redraw() {
    if (!begin()) return;
    draw();
    end();
}

void VideoWindowSurface::draw() {
    int width = 0;
    int height = 0;
    // Drawable pixels, which can outnumber the window's own units on high-density displays.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    glViewport(0, 0, std::max(width, 1), std::max(height, 1));
    // glClear respects the scissor box, so one left on would keep part of the window from being
    // cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (texture_ == 0 || textureWidth_ <= 0 || textureHeight_ <= 0 || width <= 0 || height <= 0) return;
    // The largest rectangle of the picture's shape that fits, centred.
    const double scale = std::min(static_cast<double>(width) / textureWidth_,
                                  static_cast<double>(height) / textureHeight_);
    // A 1920 x 1080 picture in an 800 x 600 area has scale min(0.417, 0.556), giving 800 x 450
    // with y0 = 75: bars above and below.
    const double w = textureWidth_ * scale;
    const double h = textureHeight_ * scale;
    const double x0 = (width - w) / 2.0;
    const double y0 = (height - h) / 2.0;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Height is passed as the bottom edge, so y grows downwards and the first uploaded row appears
    // at the top.
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // By default the texture is multiplied by the current colour, so anything but white would tint
    // the picture.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2d(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2d(x0 + w, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2d(x0 + w, y0 + h);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2d(x0, y0 + h);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_BLEND);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
