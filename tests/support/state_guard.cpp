// Every child run forks from the test process and must find there the state a fresh start
// has: a test that leaves the system's state or the host PC changed in this process fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "app/result_table.h"
#include "platform/host/pc.h"

namespace {

template <typename T>
void addBytes(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string systemState() {
    std::string state;
    addBytes(state, resultTable);
    addBytes(state, hitCount);
    addBytes(state, cdDrive);
    addBytes(state, programFolder);
    addBytes(state, playerSettings);
    addBytes(state, collectionFolder);
    return state;
}

std::string hostState() {
    const host::Pc& machine = host::pc();
    std::string state;
    addBytes(state, machine.vga);
    for (unsigned drive = 0; drive < 26; ++drive) state += machine.drives.mapped(drive) ? 'm' : '-';
    state += std::to_string(machine.drives.currentDrive()) + " " + std::to_string(machine.cdromDevices.size());
    state += machine.frontEnd ? " front-end" : "";
    state += machine.keyboard.waiting() ? " keys" : "";
    state += machine.cdromExtension.installed() ? " extension" : "";
    state += machine.onEnd ? " onEnd" : "";
    return state;
}

class StateGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        system_ = systemState();
        host_ = hostState();
    }
    // Called before the result is printed, so a failure here shows with the test.
    void OnTestEnd(const ::testing::TestInfo&) override {
        EXPECT_TRUE(systemState() == system_) << "the test changed the system's state in the test process";
        EXPECT_TRUE(hostState() == host_) << "the test changed the host PC in the test process";
    }
    std::string system_, host_;
};

const bool guardInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateGuard);
    return true;
}();

}  // namespace
