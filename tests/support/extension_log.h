// What the CD-ROM extension did in a child run, in order: each call the program made and
// each request a driver served, stamped with the time of day the clock stood at.
#pragma once

#include <functional>
#include <vector>

#include "platform/host/cdrom/extension_service.h"

namespace testing_support {

struct StampedRequest {
    host::ServedRequest request;
    platform::ClockReading at;
};

class ExtensionLog : public host::ExtensionObserver {
public:
    std::vector<host::ExtensionCall> calls;
    std::vector<StampedRequest> requests;
    // When set, may change each interrupt's answer: an extension that answers otherwise.
    std::function<void(platform::InterruptRegisters&)> answer;

    void called(const host::ExtensionCall& call) override { calls.push_back(call); }
    void served(const host::ServedRequest& request) override;
    void answered(platform::InterruptRegisters& registers) override {
        if (answer) answer(registers);
    }
};

// The log of the run, attached to the PC's extension by runChild.
ExtensionLog& extensionLog();

}  // namespace testing_support
