// Path and shell routines on 16-bit strings (see path_routines.h). Relies on platform/open_url.h for the
// desktop's opener, the resource folder and the messages by key for the resource files, and
// platform/key_state.h for the front-process query. The string routines keep no
// state and never write past the capacity they are given.
#include "platform/path_routines.h"

#include <string>

#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/key_state.h"
#include "platform/message_by_key.h"
#include "platform/open_url.h"

namespace {

size_t WideLength(const char16_t* text) {
    return std::char_traits<char16_t>::length(text);
}

}  // namespace

void StripLastPathComponent(const char16_t* source, char16_t* destination, size_t capacity) {
    if (capacity == 0) {
        return;
    }
    size_t length = WideLength(source);
    if (length > capacity - 1) {
        length = capacity - 1;
    }
    std::char_traits<char16_t>::move(destination, source, length);
    size_t end = length;
    while (end > 0 && destination[end - 1] != u'/') {
        --end;
    }
    if (end > 1) {
        --end;  // drop the slash itself, unless it would be all that is left
    }
    destination[end] = 0;
}

int32_t ReplacePathExtension(char16_t* path, size_t capacity, const char16_t* extension) {
    const size_t length = WideLength(path);
    size_t cut = length;
    for (size_t i = length; i > 0; --i) {
        if (path[i - 1] == u'/') {
            break;
        }
        if (path[i - 1] == u'.') {
            cut = i - 1;
            break;
        }
    }
    const size_t extensionLength = WideLength(extension);
    if (cut + 1 + extensionLength + 1 > capacity) {
        return 0;
    }
    path[cut] = u'.';
    std::char_traits<char16_t>::move(path + cut + 1, extension, extensionLength);
    path[cut + 1 + extensionLength] = 0;
    return 1;
}

void StripMnemonicAmpersands(char16_t* text) {
    char16_t* out = text;
    for (const char16_t* in = text; *in != 0; ++in) {
        if (*in != u'&') {
            *out++ = *in;
        }
    }
    *out = 0;
}

int32_t ShellOpenURL(const char16_t* text) {
    OpenURL(text);
    return 1;
}

int32_t ShellOpenResourceFile(const char16_t* name) {
    char16_t path[kFolderPathCapacity]{};
    GetResourcePath(path, name);
    if (FileExists(path) == 0) {
        ShowMessageByKey(0, "MGS_QDresourcemissing", path);
        return 0;
    }
    return ShellOpenURL(path);
}

bool IsFrontProcess() {
    bool isFront = false;
    if (!CurrentKeyStateSource().QueryFrontProcess(&isFront)) {
        return false;
    }
    return isFront;
}
