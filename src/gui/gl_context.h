// The fixed GL state every context shares, the start-up check of the main context (version, texture
// size, extensions), a view's viewport and projection, clearing a frame, and the two vertex buffers:
// the frame batch's and the textured quads'. Main thread, with the view's GL context current.
#pragma once

#include <cstdint>

#include "gui/toolkit/gui_vertex_batch.h"

// GL buffer names: the frame batch is uploaded into FrameVertexBuffer, every textured quad uses
// QuadVertexBuffer; 0 means none.
extern uint32_t FrameVertexBuffer;
extern uint32_t QuadVertexBuffer;

// Smooth shading, multisampling, alpha blending, no depth test, 2-D textures on.
void GLSetDefaultState();

// The start-up check of the current (main) context: 4508 when the version is below 1.9, 4509 when the
// largest texture is below 1024, else the answer of InitGuiGL (4507 success). A context without
// "GL_EXT_framebuffer_object" shows a message and goes on.
uint32_t GLCheckExtensions();
// The first two steps of GLCheckExtensions on given values: the version text is read as "%f"; the texture
// size is asked for only when the version passes. 0 when both pass, else 4508 or 4509.
uint32_t GLCheckVersionAndTextureSize(const char* versionText, int32_t (*maxTextureSize)());

// A viewport of rect's size at the top of the window (MainViewRect for window type 3, else
// MenuWindowRect) and an orthographic projection of one unit per backing pixel, y growing downwards.
void GLSetupViewport(const Rect32* rect, int32_t windowType);

// Clears the colour buffer to black, or to green (0, 177, 64) while the green-screen option is on.
void GLClearFrame();

// Makes FrameVertexBuffer and QuadVertexBuffer; answers true.
bool GLCreateBuffers();
// Deletes whichever of the two buffers exists and sets it to 0.
void GLDeleteBuffers();

// Uploads n vertices into FrameVertexBuffer (stream draw); false when the buffer does not exist.
bool GLUploadVertices(const GuiVertex* vertices, uint32_t n);
// Draws the first n uploaded vertices as untextured quads (texturing is switched off first); nothing when
// the buffer does not exist. Leaves the vertex and colour arrays enabled.
void GLDrawVertices(uint32_t n);
