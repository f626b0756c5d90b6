// One textured rectangle drawn at once, outside the frame vertex batch, through QuadVertexBuffer: images,
// icons and sprites. Main thread, with the view's GL context current.
#pragma once

#include <cstdint>

// Draws the texture over the rectangle (points), tinted by red, green, blue (orange 255, 126, 0 when
// highlight is set) with the given alpha. Nothing when the texture is 0, QuadVertexBuffer is 0 or the
// name is not a texture.
void GLDrawTexturedQuad(uint32_t texture, uint8_t alpha, bool highlight, uint8_t red, uint8_t green, uint8_t blue,
                        float x, float y, float width, float height);

// Draws the live particles of ParticleTable with the current context's star-burst sprite, those of kind 0
// first, then those of kind 1: each a square centred on its screen point, its edge the particle's size
// times the part of its life left (at least 1 point), its alpha the colour's alpha times the same part.
// viewBottom: the view's bottom edge in points. The particles' age is taken at FrameTimeMs. Nothing
// without a table or a sprite.
void DrawParticles(float viewBottom);
