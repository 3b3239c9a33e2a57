/*
 * Builds test modules by editing the bytes of a demo module. moduleOfPatterns repeats its one
 * pattern and rewrites the order list, moduleOfTwoSubsongs adds a jump to that result, and both
 * change single cells through setEffect.
 */
#include "tests/player/module_fixture.h"

namespace player_test {

namespace {

constexpr size_t headerSize = 1084, patternSize = 1024;
constexpr size_t songLengthAt = 950, ordersAt = 952;

}  // namespace

void setEffect(std::string& module, int pattern, int row, int channel, int effect, int parameter) {
    const size_t cell = headerSize + static_cast<size_t>(pattern) * patternSize + static_cast<size_t>(row) * 16 +
                        static_cast<size_t>(channel) * 4;
    // The high nibble of this byte belongs to the cell's sample number, so only the low nibble,
    // the effect, is replaced.
    module[cell + 2] = static_cast<char>((module[cell + 2] & 0xF0) | effect);
    module[cell + 3] = static_cast<char>(parameter);
}

std::string moduleOfPatterns(const std::string& demoModule, int patterns, const std::vector<int>& orders) {
    const std::string pattern = demoModule.substr(headerSize, patternSize);
    std::string module = demoModule.substr(0, headerSize);
    for (int i = 0; i < patterns; ++i) module += pattern;
    // The sample data must follow the last pattern directly.
    module += demoModule.substr(headerSize + patternSize);
    module[songLengthAt] = static_cast<char>(orders.size());
    for (size_t i = 0; i < 128; ++i) module[ordersAt + i] = static_cast<char>(i < orders.size() ? orders[i] : 0);
    for (int i = 0; i < patterns; ++i) setEffect(module, i, 0, 3, 0x0C, i);
    return module;
}

std::string moduleOfTwoSubsongs(const std::string& demoModule) {
    std::string module = moduleOfPatterns(demoModule, 3, {0, 0, 2, 1});
    setEffect(module, 2, 63, 3, 0x0B, 0);
    return module;
}

}  // namespace player_test
