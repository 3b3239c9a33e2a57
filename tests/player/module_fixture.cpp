/*
 * Edits MOD files as raw bytes and builds one small XM from nothing, to give the player layouts
 * that the demo module lacks. The MOD functions rely on the demo being a 1084-byte header, one
 * 1024-byte pattern of four channels and then sample data, without checking it. They return a
 * changed copy, except for setEffect, which changes the string it is given and through which the
 * reshaped patterns get their commands.
 */
#include "tests/player/module_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace player_test {

namespace {

// The header is a 20-byte title, 31 sample slots of 30 bytes (so up to 950), the song length and
// one more byte, 128 orders from 952, and four signature bytes at 1080. A pattern is 64 rows of 4
// cells of 4 bytes.
constexpr size_t headerSize = 1084, patternSize = 1024;
constexpr size_t songLengthAt = 950, ordersAt = 952;

void putLittleEndian(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string padded(const std::string& text, size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

}  // namespace

void setEffect(std::string& module, int pattern, int row, int channel, int effect, int parameter) {
    // The indices count from 0: pattern 2, row 63, channel 3 is 1084 + 2048 + 1008 + 12 = byte
    // 4152.
    const size_t cell = headerSize + static_cast<size_t>(pattern) * patternSize + static_cast<size_t>(row) * 16 +
                        static_cast<size_t>(channel) * 4;
    // The upper half of this byte belongs to the sample number and is kept, so effect must be 0 to
    // 15.
    module[cell + 2] = static_cast<char>((module[cell + 2] & 0xF0) | effect);
    module[cell + 3] = static_cast<char>(parameter);
}

std::string moduleOfPatterns(const std::string& demoModule, int patterns, const std::vector<int>& orders) {
    const std::string pattern = demoModule.substr(headerSize, patternSize);
    std::string module = demoModule.substr(0, headerSize);
    for (int i = 0; i < patterns; ++i) module += pattern;
    module += demoModule.substr(headerSize + patternSize);
    module[songLengthAt] = static_cast<char>(orders.size());
    // A MOD holds no count of its patterns: readers take it from the highest order, so orders must
    // name the last pattern for the sample data to be found behind it.
    for (size_t i = 0; i < 128; ++i) module[ordersAt + i] = static_cast<char>(i < orders.size() ? orders[i] : 0);
    for (int i = 0; i < patterns; ++i) setEffect(module, i, 0, 3, 0x0C, i);
    return module;
}

std::string moduleOfTwoSubsongs(const std::string& demoModule) {
    std::string module = moduleOfPatterns(demoModule, 3, {0, 0, 2, 1});
    setEffect(module, 2, 63, 3, 0x0B, 0);
    return module;
}

std::string moduleWithUnnamedSamples(const std::string& demoModule) {
    std::string module = demoModule;
    const std::string name = "Original format";
    std::copy(name.begin(), name.end(), module.begin() + 20 + 30 * 15);
    // Slot 3 takes slot 2's length, volume and sound (its data follows slot 2's, at the end).
    std::copy(module.begin() + 20 + 30 * 1 + 22, module.begin() + 20 + 30 * 2, module.begin() + 20 + 30 * 2 + 22);
    // The length is stored in words, high byte first: bytes 01 00 mean 256 words, 512 bytes.
    const size_t length = 2 * ((static_cast<unsigned char>(module[20 + 30 * 2 + 22]) << 8) |
                               static_cast<unsigned char>(module[20 + 30 * 2 + 23]));
    module += module.substr(module.size() - length);
    return module;
}

std::string moduleOfChannels(const std::string& demoModule, int channels) {
    char signature[5];
    std::snprintf(signature, sizeof signature, "%02dCH", channels);
    std::string module = demoModule.substr(0, headerSize);
    std::copy(signature, signature + 4, module.begin() + 1080);
    const size_t rowBytes = static_cast<size_t>(channels) * 4;
    for (int row = 0; row < 64; ++row) {
        std::string cells(rowBytes, '\0');
        const std::string four = demoModule.substr(headerSize + static_cast<size_t>(row) * 16, 16);
        std::copy(four.begin(), four.end(), cells.begin());
        // With 16 channels a row is 64 bytes and channel 1's cell comes again at 60 to 63. The
        // copy of four cells before this needs channels to be at least 4.
        std::copy(four.begin(), four.begin() + 4, cells.end() - 4);
        module += cells;
    }
    module += demoModule.substr(headerSize + patternSize);
    return module;
}

std::string xmWithInstrumentNames(const std::vector<std::string>& names) {
    std::string xm = "Extended Module: " + padded("Named instruments", 20) + '\x1a' + padded("FastTracker v2.00", 20);
    putLittleEndian(xm, 0x0104, 2);
    // The size counts its own field: 4 bytes, eight 2-byte fields and 256 orders.
    putLittleEndian(xm, 276, 4);  // the header from here on
    for (uint32_t field : {1u, 0u, 4u, 1u, static_cast<uint32_t>(names.size()), 1u, 6u, 125u})
        putLittleEndian(xm, field, 2);
    xm += std::string(256, '\0');  // the order: pattern 0
    // One pattern of 64 rows: a C-4 of instrument 1 in its first row, every other cell empty.
    std::string cells = std::string(1, '\x31') + '\x01' + std::string(3, '\0') + std::string(64 * 4 - 1, '\x80');
    putLittleEndian(xm, 9, 4);
    xm += '\0';
    putLittleEndian(xm, 64, 2);
    putLittleEndian(xm, static_cast<uint32_t>(cells.size()), 2);
    xm += cells;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool withSample = i == 0;
        // These sizes count their own field too: 4 + 22 + 1 + 2 is 29, and the sample's part adds
        // 4 + 96 + 48 + 48 + 14 + 2 + 22, which makes 263. The 40-byte sample header and the sound
        // follow outside that count.
        putLittleEndian(xm, withSample ? 263 : 29, 4);
        xm += padded(names[i], 22);
        xm += '\0';
        putLittleEndian(xm, withSample ? 1 : 0, 2);
        if (!withSample) continue;
        putLittleEndian(xm, 40, 4);
        xm += std::string(96 + 48 + 48, '\0');
        xm += std::string(14, '\0');
        putLittleEndian(xm, 0, 2);
        xm += std::string(22, '\0');
        // A square wave of 64 bytes, looped; 8-bit and stored as differences.
        putLittleEndian(xm, 64, 4);
        putLittleEndian(xm, 0, 4);
        putLittleEndian(xm, 64, 4);
        xm += '\x40';
        xm += '\0';
        xm += '\x01';  // forward loop
        xm += '\x80';
        xm += '\0';
        xm += '\0';
        xm += padded("square", 22);
        int8_t previous = 0;
        for (int sample = 0; sample < 64; ++sample) {
            const int8_t value = sample < 32 ? 60 : -60;
            xm += static_cast<char>(static_cast<int8_t>(value - previous));
            previous = value;
        }
    }
    return xm;
}

}  // namespace player_test
