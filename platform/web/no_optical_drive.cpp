// The browser reaches no optical drive: no device node turns up among the files it is given,
// so what --check would ask of one never has an answer.
#include "platform/host/cdrom/optical_drive.h"

namespace host {

std::string mountPointOf(const std::string&, const std::string&) { return ""; }

std::shared_ptr<DiscImage> readDiscOfDevice(const std::string&) { return nullptr; }

}  // namespace host
