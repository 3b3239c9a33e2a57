/*
 * A file counts as existing when opening and closing it both succeed.
 */
#include "common/file_exists.h"

#include "platform/platform.h"

bool fileExists(const char* path) {
    if (path[0] == 0) return false;
    platform::FileHandle handle;
    if (platform::openFile(path, handle) != 0) return false;
    return platform::closeFile(handle) == 0;
}
