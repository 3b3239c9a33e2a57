// The CD-ROM extension of the multiplex interrupt (2Fh, functions 15xxh) and the routing of
// device requests to a drive's driver: through function 1510h when the version word is at
// least 0210h, and straight into the driver's entry points below it. The extension reports
// its minor number in binary (2.10 is 020Ah, 2.16 is 0210h), so versions 2.10 to 2.15 take
// the direct route too; either route reaches the same driver.
#pragma once

#include <stdint.h>

#include "cdrom/device_request.h"

// Drive numbers count from 0 = A:.
bool isCdRomDrive(uint16_t drive);

// The driver's status word after the request, or FFFFh when it reached no driver.
uint16_t sendDeviceRequest(uint16_t drive, DeviceRequest& request);
