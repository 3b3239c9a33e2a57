// The screens a run should leave, written out in the test independently of the code that
// draws them: text and colours put at 1-based columns and rows, the full-block field and the
// frames, then compared cell by cell (character and attribute) with the text screen page.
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
