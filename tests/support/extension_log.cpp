/*
 * Stamps each served request with the clock's reading and keeps one log for the whole process.
 */
#include "tests/support/extension_log.h"

#include "platform/host/pc.h"

namespace testing_support {

void ExtensionLog::served(const host::ServedRequest& request) {
    requests.push_back({request, host::pc().clock.peek()});
}

ExtensionLog& extensionLog() {
    static ExtensionLog log;
    return log;
}

}  // namespace testing_support
