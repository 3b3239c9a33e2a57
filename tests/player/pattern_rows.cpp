// The rows of a module's pattern as libopenmpt itself writes them, for the tests that hold
// the player's screen against them: one line per row, "NN " and each channel's cell after
// a "|", cut to the width, without the spaces at the end.
//   pattern_rows MODULE PATTERN CELL_WIDTH
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pattern_rows MODULE PATTERN CELL_WIDTH\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    try {
        openmpt::module module(bytes.data(), bytes.size());
        const int pattern = std::atoi(argv[2]);
        const auto width = static_cast<size_t>(std::atoi(argv[3]));
        for (int row = 0; row < module.get_pattern_num_rows(pattern); ++row) {
            std::string line = (row < 10 ? "0" : "") + std::to_string(row) + " ";
            for (int channel = 0; channel < module.get_num_channels(); ++channel)
                line += "|" + module.format_pattern_row_channel(pattern, row, channel, width, true);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            std::printf("%s\n", line.c_str());
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pattern_rows: %s\n", failure.what());
        return 1;
    }
    return 0;
}
