#include "common/candidate_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/text_file.h"

namespace {

ScanText scanTextOf(const std::string& text, uint16_t runOffset, uint16_t rarest) {
    ScanText scan = {};
    for (char c : text) {
        scan.folds[scan.length] = c >= 'a' && c <= 'z' ? 0x20 : 0;
        scan.folded[scan.length++] = static_cast<uint8_t>(c);
    }
    scan.runOffset = runOffset;
    scan.rarest = rarest;
    return scan;
}

// What a scan must give, found one byte at a time.
BufferScan scannedOneByOne(const std::vector<uint8_t>& buffer, uint32_t from, uint32_t to, uint32_t startsEnd,
                           const ScanText& text) {
    BufferScan scan{to, false, 0, 0};
    for (uint32_t at = from; at < to; ++at) {
        if (buffer[at] == 0x1A) return {at, true, scan.lineEnds, scan.lastLineEnd};
        if (at < startsEnd && textAt(buffer.data() + at, text)) return {at, false, scan.lineEnds, scan.lastLineEnd};
        if (buffer[at] == '\r') {
            ++scan.lineEnds;
            scan.lastLineEnd = at;
        }
    }
    return scan;
}

// Random buffers of the bytes that matter (CR, LF, Ctrl-Z, letters in both cases, a blank,
// CP437 letters), texts with every choice of their bytes looked for first, scans that
// start late and starts that end early, and lengths around the vectors' width.
TEST(CandidateScan, EqualsAScanOfOneByteAtATime) {
    std::mt19937 random(28);
    const uint8_t alphabet[] = {'q', 'Q', 'z', 'Z', ' ', 'e', 'E', 0x82, 0x90, '\r', '\n', 0x11, '1'};
    const std::vector<std::string> texts = {"qz",
                                            "qez",
                                            "e  ",
                                            "\x82zqzqzqe",
                                            "zzeq",
                                            "eeee\x90"
                                            "1",
                                            "q"};
    for (int round = 0; round < 3000; ++round) {
        const unsigned length = std::uniform_int_distribution<unsigned>(0, round < 2500 ? 200 : 5000)(random);
        const unsigned markerEvery = round % 3 == 0 ? 14 : 400;
        std::vector<uint8_t> buffer(length + 8);
        for (uint8_t& byte : buffer) {
            byte = alphabet[random() % sizeof alphabet];
            if (random() % markerEvery == 0) byte = 0x1A;
        }
        for (const std::string& text : texts) {
            const uint16_t runOffset = static_cast<uint16_t>(random() % (text.size() < 3 ? 1 : text.size() - 2));
            const uint16_t rarest = static_cast<uint16_t>(random() % text.size());
            const ScanText scan = scanTextOf(text, runOffset, rarest);
            const uint32_t to = length;
            const uint32_t from = static_cast<uint32_t>(random() % (length / 4 + 1));
            const uint32_t lastStarts = buffer.size() - text.size() + 1;
            const uint32_t startsEnd = static_cast<uint32_t>(lastStarts - random() % (length / 4 + 1));
            const BufferScan expected = scannedOneByOne(buffer, from, to, startsEnd, scan);
            const BufferScan got = scanBuffer(buffer.data(), from, to, startsEnd, scan);
            const std::string what = "round " + std::to_string(round) + ", text " + text + ", run at " +
                                     std::to_string(runOffset) + ", rarest " + std::to_string(rarest);
            EXPECT_EQ(got.stop, expected.stop) << what;
            EXPECT_EQ(got.endOfFileMarker, expected.endOfFileMarker) << what;
            EXPECT_EQ(got.lineEnds, expected.lineEnds) << what;
            if (expected.lineEnds > 0) {
                EXPECT_EQ(got.lastLineEnd, expected.lastLineEnd) << what;
            }
        }
    }
}

// The line ends of a whole buffer of a text file, every one a CR: the count overflows neither
// a vector lane's sum nor 16 bits.
TEST(CandidateScan, CountsEveryByteOfTheLargestBuffer) {
    const std::vector<uint8_t> bytes(textFileBufferSize, '\r');
    const BufferScan scan = scanBuffer(bytes.data(), 0, textFileBufferSize, 0, scanTextOf("zq", 0, 1));
    EXPECT_EQ(scan.stop, textFileBufferSize);
    EXPECT_EQ(scan.lineEnds, textFileBufferSize);
    EXPECT_EQ(scan.lastLineEnd, textFileBufferSize - 1);
}

}  // namespace
