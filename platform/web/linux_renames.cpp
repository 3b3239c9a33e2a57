#include "platform/web/linux_renames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// The Worker runs one thread: nothing can take the name between the look and the rename.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (flags & ~unsigned{RENAME_NOREPLACE}) {
        errno = EINVAL;
        return -1;
    }
    struct stat status;
    if ((flags & RENAME_NOREPLACE) && fstatat(toFolder, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(fromFolder, from, toFolder, to);
}
