// The CD-ROM extension of the multiplex interrupt (2Fh, functions 15xxh) and the routing of
// device requests to a drive's driver: through function 1510h from version 2.10 on, and
// straight into the driver's entry points before it.
#pragma once

#include <stdint.h>

#include "cdrom/device_request.h"

// Drive numbers count from 0 = A:.
bool isCdRomDrive(uint16_t drive);

// The driver's status word after the request, or FFFFh when it reached no driver.
uint16_t sendDeviceRequest(uint16_t drive, DeviceRequest& request);
