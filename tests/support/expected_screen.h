// Screens as the tables describe them, built cell by cell for comparison with a run's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class ExpectedScreen {
public:
    ExpectedScreen() : cells_(4000, 0) {}

    void put(int column, int row, uint8_t foreground, uint8_t background, const std::string& text);
    void blocks(int firstRow);
    void frame(int left, int top, int right, int bottom);
    // The title screen of the main menu with the given item highlighted.
    void titleScreen(int highlighted);
    void title();

    const std::vector<uint8_t>& cells() const { return cells_; }

private:
    std::vector<uint8_t> cells_;
};

// The first cell where two screens differ, as "column,row: got XX/YY want XX/YY", or "".
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want);

}  // namespace testing_support
