#include "player/wav_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace player {

namespace {

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string waveHeader(uint32_t dataBytes) {
    constexpr uint32_t channels = 2, bytesPerFrame = 4;
    std::string header = "RIFF";
    putLittleEndian(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    putLittleEndian(header, 16, 4);  // the size of the format block
    putLittleEndian(header, 1, 2);   // PCM
    putLittleEndian(header, channels, 2);
    putLittleEndian(header, Decoder::sampleRate, 4);
    putLittleEndian(header, Decoder::sampleRate * bytesPerFrame, 4);
    putLittleEndian(header, bytesPerFrame, 2);
    putLittleEndian(header, 16, 2);  // bits per sample
    header += "data";
    putLittleEndian(header, dataBytes, 4);
    return header;
}

}  // namespace

bool renderToWav(Decoder& decoder, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out << waveHeader(0);  // the sizes are filled in at the end
    std::vector<int16_t> block(2 * 4096);
    std::string bytes;
    uint64_t dataBytes = 0;
    while (const size_t frames = decoder.render(block.data(), block.size() / 2)) {
        bytes.clear();
        for (size_t i = 0; i < 2 * frames; ++i) putLittleEndian(bytes, static_cast<uint16_t>(block[i]), 2);
        out << bytes;
        dataBytes += bytes.size();
        if (dataBytes > UINT32_MAX - 36) {
            error = "the module plays too long for a WAV file";
            return false;
        }
    }
    out.seekp(0);
    out << waveHeader(static_cast<uint32_t>(dataBytes));
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace player
