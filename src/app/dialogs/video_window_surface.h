// The picture area of the video window: one GL texture holding the latest picture, drawn to fill the
// window at the picture's aspect ratio (bars where the window's shape differs). It draws with the GL
// context the interface's views share (made current on the video window and given back afterwards),
// or, while no view exists, with a context of its own. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "media/video_frame_reader.h"

class VideoWindowSurface {
public:
    // Draws into window, an SDL window made with SDL_WINDOW_OPENGL. A window that is null draws nothing.
    explicit VideoWindowSurface(SDL_Window* window);
    // Deletes the texture in the context it lives in, when that context still exists, and an own context.
    ~VideoWindowSurface();
    VideoWindowSurface(const VideoWindowSurface&) = delete;
    VideoWindowSurface& operator=(const VideoWindowSurface&) = delete;

    // Uploads the picture into the texture and draws it.
    void show(const VideoPicture& picture);
    // Draws the texture again (after the window was exposed or resized); black before any picture.
    void redraw();

private:
    // Makes a context current on the window; false when there is none. Remembers what was current.
    bool begin();
    // Swaps the window's buffers and makes the remembered context current again.
    void end();
    void draw();

    SDL_Window* window_;
    SDL_GLContext ownContext_ = nullptr;
    SDL_GLContext textureContext_ = nullptr;  // the context the texture was made in
    uint32_t texture_ = 0;
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    SDL_Window* previousWindow_ = nullptr;
    SDL_GLContext previousContext_ = nullptr;
};
