// The main window's title text (see main_window_title_text.h). Relies on platform/wide_format.h.
#include "gui/toolkit/main_window_title_text.h"

#include "platform/wide_format.h"

const char16_t* MainWindowTitle() {
    static char16_t title[256];
    fb_swprintf(title, 256, u"Korvo %s", u"");
    return title;
}
