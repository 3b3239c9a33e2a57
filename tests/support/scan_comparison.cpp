/*
 * Runs the search's scan and the reference scan one after the other and reports where their
 * effects part. outcomeOf hooks the PC's memory and front-end while a scan runs, so that screen
 * writes and file reads land in one list in the order they happened. It then copies the result
 * table and the screen, which the second scan will overwrite.
 */
#include "tests/support/scan_comparison.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "app/result_table.h"
#include "app/search.h"
#include "platform/host/pc.h"
#include "platform/platform.h"
#include "tests/support/reference_scan.h"

namespace testing_support {

namespace {

constexpr uint16_t textSegment = 0xB800;
constexpr uint16_t screenBytes = 4000;

// No write can look like this: a 16-bit offset and a byte fill 24 bits at most.
constexpr uint32_t readMark = 0xFFFFFFFF;

struct Outcome {
    std::string table;             // hitCount, then each entry's fields
    std::vector<uint32_t> writes;  // offset << 8 | value for every byte written, readMark for every read
    std::vector<uint8_t> screen;
};

// Told of every read of a file (the host PC lets its front-end show the screen then).
class ReadRecorder : public host::FrontEnd {
public:
    explicit ReadRecorder(std::vector<uint32_t>& log) : log_(log) {}
    void collectKeys(host::Keyboard&, bool) override {}
    void tick() override { log_.push_back(readMark); }

private:
    // The recorder appends to the list that also takes the screen writes, so the list must outlive
    // it.
    std::vector<uint32_t>& log_;
};

template <uint16_t N>
void addText(std::string& out, const BoundedText<N>& text) {
    // The length goes in front so that neighbouring fields cannot run together: "ab", "c" and "a",
    // "bc" give different strings.
    out += static_cast<char>(text.length);
    out.append(text.chars, text.length);
}

std::string tableNow() {
    // compareScans cuts the hit count out again at this first colon.
    std::string table = std::to_string(hitCount) + ":";
    for (int i = 0; i < resultTableSize; ++i) {
        addText(table, resultTable.author[i]);
        addText(table, resultTable.name[i]);
        addText(table, resultTable.title[i]);
        table += static_cast<char>(resultTable.discCode[i]);
    }
    return table;
}

std::vector<uint8_t> screenNow() {
    std::vector<uint8_t> screen(screenBytes);
    for (uint16_t i = 0; i < screenBytes; ++i) screen[i] = platform::peekByte(textSegment, i);
    return screen;
}

void putScreen(const std::vector<uint8_t>& screen) {
    for (uint16_t i = 0; i < screenBytes; ++i) platform::pokeByte(textSegment, i, screen[i]);
}

template <typename Scan>
Outcome outcomeOf(Scan scan) {
    Outcome outcome;
    host::Pc& machine = host::pc();
    machine.memory.onPoke = [&outcome](uint16_t segment, uint16_t offset, uint8_t value) {
        // Value 0x41 at offset 160 is logged as 0xA041.
        if (segment == textSegment) outcome.writes.push_back(static_cast<uint32_t>(offset) << 8 | value);
    };
    // The real front-end is set aside for the scan and put back afterwards; the recorder is
    // destroyed at that point.
    std::unique_ptr<host::FrontEnd> frontEnd = std::move(machine.frontEnd);
    machine.frontEnd = std::make_unique<ReadRecorder>(outcome.writes);
    scan();
    machine.frontEnd = std::move(frontEnd);
    // The hook refers to the local outcome, so it must be gone before this function returns.
    machine.memory.onPoke = nullptr;
    outcome.table = tableNow();
    outcome.screen = screenNow();
    return outcome;
}

// Undoes the packing for a message: 0xA041 is offset 160, so "(1,2) character 65". Odd offsets
// hold attributes.
std::string cellOf(uint32_t write) {
    if (write == readMark) return "a read";
    const uint32_t offset = write >> 8;
    return "(" + std::to_string(offset % 160 / 2 + 1) + "," + std::to_string(offset / 160 + 1) + ")" +
           (offset % 2 ? " attribute " : " character ") + std::to_string(write & 0xFF);
}

}  // namespace

std::string compareScans(const Text& text) {
    const std::vector<uint8_t> before = screenNow();
    const Outcome scanned = outcomeOf([&text] { scanCatalogue(text); });
    // Both scans must start from the same screen; otherwise a cell written by the first scan alone
    // would still be there after the second and hide the difference. No hook is set here, so these
    // pokes are not logged.
    putScreen(before);
    const Outcome reference = outcomeOf([&text] { referenceScan(text); });

    std::string differences;
    if (scanned.table != reference.table)
        differences += "result table or hit count (hits " + scanned.table.substr(0, scanned.table.find(':')) +
                       ", the reference's " + reference.table.substr(0, reference.table.find(':')) + "); ";
    // Runs to the end of the longer list, so a write that one scan lacks shows as "none".
    for (size_t i = 0; i < scanned.writes.size() || i < reference.writes.size(); ++i) {
        if (i < scanned.writes.size() && i < reference.writes.size() && scanned.writes[i] == reference.writes[i])
            continue;
        differences += "screen write " + std::to_string(i) + ": " +
                       (i < scanned.writes.size() ? cellOf(scanned.writes[i]) : "none") + ", the reference's " +
                       (i < reference.writes.size() ? cellOf(reference.writes[i]) : "none") + "; ";
        // One missing write shifts all that follow, so the first difference is the one worth
        // reporting.
        break;
    }
    if (scanned.screen != reference.screen) differences += "the screen after the scan; ";
    return differences;
}

}  // namespace testing_support
