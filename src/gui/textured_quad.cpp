// The textured quad and the particles drawn with it (see textured_quad.h). Relies on the buffers of
// gui/gl_context.h, the vertex layout of gui/toolkit/gui_vertex_batch.h, the particle table of
// gui/particle_effect.h, the frame clock and the view's zoom, scroll and bottom margin. Main thread,
// with the view's GL context current.
#define GL_GLEXT_PROTOTYPES 1
#include "gui/textured_quad.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "editor/view/pitch_axis_layout.h"
#include "editor/view/view_pointer_state.h"
#include "gui/frame_drawing.h"
#include "gui/gl_context.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "editor/view/particle_effect.h"
#include "gui/toolkit/skin_textures.h"

void GLDrawTexturedQuad(uint32_t texture, uint8_t alpha, bool highlight, uint8_t red, uint8_t green, uint8_t blue,
                        float x, float y, float width, float height) {
    if (texture == 0 || QuadVertexBuffer == 0 || glIsTexture(texture) != GL_TRUE) return;
    if (highlight) {
        red = 255;
        green = 126;
        blue = 0;
    }
    // z and w carry the texture coordinates u and v; the image is stored bottom-up, so v = 1 is its top.
    const GuiVertex quad[4] = {
        {ScaleX(x), ScaleY(y), 0.0f, 1.0f, red, green, blue, alpha},
        {ScaleX(x), ScaleY(y + height), 0.0f, 0.0f, red, green, blue, alpha},
        {ScaleX(x + width), ScaleY(y + height), 1.0f, 0.0f, red, green, blue, alpha},
        {ScaleX(x + width), ScaleY(y), 1.0f, 1.0f, red, green, blue, alpha},
    };
    // The frame's untextured batch leaves texturing off; the pop puts back whatever was on before.
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindBuffer(GL_ARRAY_BUFFER, QuadVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GuiVertex), reinterpret_cast<const void*>(8));
    glVertexPointer(2, GL_FLOAT, sizeof(GuiVertex), reinterpret_cast<const void*>(0));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GuiVertex), reinterpret_cast<const void*>(16));
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopAttrib();
}

void DrawParticles(float viewBottom) {
    const uint32_t sprite = *SkinTextureSlot("Starburst_Small.png");
    if (ParticleTable == nullptr || sprite == 0) return;
    const auto now = static_cast<int32_t>(FrameTimeMs);
    for (uint32_t kind = 0; kind < 2; ++kind) {
        for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) {
            const Particle& particle = ParticleTable[slot];
            if (particle.spawnTime == -1 || particle.kind != kind) continue;
            float edge = 1.0f;
            uint8_t alpha = 0;
            ParticleSprite(particle, now, &edge, &alpha);
            const float half = edge * 0.5f;
            const uint32_t colour = particle.colour;
            GLDrawTexturedQuad(sprite, alpha, false, static_cast<uint8_t>(colour >> 16),
                               static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour),
                               particle.position.x * ViewZoomX - ViewScrollX - half,
                               viewBottom - static_cast<float>(ViewBottomMargin) - particle.position.y - half, edge,
                               edge);
        }
    }
}
