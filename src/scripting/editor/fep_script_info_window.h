// The FepScript editor's information window: the description of an API item or Python word shown
// beside the text view in an undecorated Tk window with a text widget (the function description in
// front in oblique, the text in bold, web addresses as links opened by the desktop's opener), its
// background telling API items from other words, and its place for the hover tracking. One window per
// process, made on first use. Relies on the Tk root, the editor window's text widget and the
// placement of fep_script_reference.h. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The information window's rectangle in the editor view's coordinates (origin at its top left).
struct FepScriptInfoRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Backgrounds of the window (0xRRGGBB): items of the scripting module's API, other words.
constexpr uint32_t kInfoApiBackground = 0xffe080;
constexpr uint32_t kInfoOtherBackground = 0xffbf81;

// Shows text (UTF-8) with the API background when isApi and funcDesc (may be null) in front of it,
// when text has at least two bytes and a completion list shows or a word is hovered; otherwise
// (null text included) hides the window.
void ShowFepScriptInfo(const char* text, bool isApi, const char* funcDesc);

// Fills rect (may be null) with the window's place and answers true while it is shown.
bool GetFepScriptInfoRect(FepScriptInfoRect* rect);

// The web addresses (http and https) of text as byte offsets [start, end), trailing punctuation left
// out.
struct InfoLinkRange {
    size_t start;
    size_t end;
};
std::vector<InfoLinkRange> FindInfoLinks(const std::string& text);
