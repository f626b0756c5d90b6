// The side panels' hover fades (see panel_hover_fades.h).
#include "gui/panel_hover_fades.h"

#include <algorithm>

namespace {

// Keeps one change time per panel, handle and divider, and works out fade levels from it on
// demand, so no fade needs a running timer. UpdatePanelFadeTimes compares current and previous
// hover flags and moves the times; FadeTowardsPanelHover and DockHighlightShare only read them.
// The flags must be set before the update.
constexpr uint32_t kPanelLeaveFade = 25;
constexpr uint32_t kPanelEnterFade = 10;
constexpr uint32_t kDockEnterDelay = 5;
constexpr uint32_t kDockEnterFade = 15;
constexpr uint32_t kDockLeaveFade = 5;

// The new fade time of a hover change at now, after one at previous.
uint32_t FadeTimeAfterChange(uint32_t previous, uint32_t now, uint32_t full) {
    const uint32_t elapsed = now - previous;
    // With full 10, a change at 100 and another at 104 store 98, so the new fade starts 6
    // hundredths in.
    return elapsed < full ? now - (full - elapsed) : now;
}

float Share(uint32_t elapsed, uint32_t length) {
    return std::min(1.0f, static_cast<float>(elapsed) / static_cast<float>(length));
}

void UpdateDockTime(uint8_t flags, uint32_t& time, uint32_t now) {
    const bool hovered = (flags & kDockHovered) != 0;
    const bool was = (flags & kDockWasHovered) != 0;
    // Both flags stay as they are here, so a second call before the next hover pass would move the
    // time again.
    if (hovered != was) time = FadeTimeAfterChange(time, now, kDockEnterFade);
}

}  // namespace

bool PanelHovered(const GuiPanel& panel) {
    return (panel.flags & (kPanelPointerOverHeader | kPanelPointerOverContent)) != 0 ||
           panel.verticalScroll.hoveredPart != 0;
}

void UpdatePanelFadeTimes(uint32_t now) {
    for (GuiPanel& panel : GuiPanels) {
        const bool was = (panel.flags & kPanelPointerWasOver) != 0;
        if (PanelHovered(panel) != was) {
            panel.scrollBarFadeTime = FadeTimeAfterChange(panel.scrollBarFadeTime, now, kPanelEnterFade);
        }
    }
    for (auto& side : DockSlots) {
        for (DockSlot& dock : side) {
            UpdateDockTime(dock.flags, dock.handleHoverTime, now);
            for (DockDivider& divider : dock.dividers) UpdateDockTime(divider.flags, divider.hoverTime, now);
        }
    }
}

uint32_t FadeTowardsPanelHover(const GuiPanel& panel, uint32_t alpha, uint32_t floor, uint32_t now) {
    // A floor above alpha has no effect, and alpha - low cannot wrap below zero.
    const uint32_t low = std::min(alpha, floor);
    const uint32_t elapsed = now - panel.scrollBarFadeTime;
    const float share = PanelHovered(panel) ? 1.0f - Share(elapsed, kPanelEnterFade) : Share(elapsed, kPanelLeaveFade);
    // For alpha 255 and floor 55, 10 hundredths after leaving give 255 - 200 * 0.4 = 175.
    const float faded = static_cast<float>(alpha) - static_cast<float>(alpha - low) * share;
    return static_cast<uint32_t>(faded + 0.5f);
}

float DockHighlightShare(bool hovered, uint32_t changeTime, uint32_t now) {
    const uint32_t elapsed = now - changeTime;
    if (!hovered) return 1.0f - Share(elapsed, kDockLeaveFade);
    // Must precede the subtraction below, which would wrap for smaller values. At 11 hundredths
    // the share is 6 / 15 = 0.4.
    if (elapsed < kDockEnterDelay) return 0.0f;
    return Share(elapsed - kDockEnterDelay, kDockEnterFade);
}
