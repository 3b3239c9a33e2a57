/*
 * Decodes a module block by block into 16-bit stereo PCM behind a WAV header, whose two size
 * fields are settled in one of two ways. A regular file first gets a header with zero sizes and is
 * rewound for the real one once the samples are out. For other targets the counter decoder
 * measures the length before the first byte is written. Both passes share one sample buffer and
 * one progress line, and stop once the byte count no longer fits a 32-bit size.
 */
#include "player/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "player/player_screen.h"

namespace player {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Two channels of two bytes each.
constexpr uint32_t bytesPerFrame = 4;
constexpr size_t blockFrames = 4096;

// Appends the low bytes of value, lowest first, whatever the byte order of the host: 44100 in 4
// bytes becomes 44 AC 00 00.
void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The header is 44 bytes long whatever dataBytes is, so one made with 0 can be replaced later by
// one with the real size.
std::string waveHeader(uint32_t dataBytes) {
    constexpr uint32_t channels = 2;
    std::string header = "RIFF";
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36, so 1000 bytes of samples give 1036.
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

// A write may take only part of the bytes, so the loop resumes at done. An interrupted call is
// repeated, and a result of 0 counts as a failure so that the loop cannot spin.
bool writeAll(int descriptor, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// "Rendering 1:02 / 3:05" on standard error when it is a terminal, once the render has
// taken half a second, five times a second at most; wiped at the end.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) != 0), start_(Clock::now()) {}
    ~Progress() {
        // Nothing is sent to standard error unless a line was drawn, so a short render leaves it
        // untouched.
        if (drawn_) std::fputs("\r\x1b[K", stderr);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void show(const char* what, double position, double seconds) {
        const Clock::time_point now = Clock::now();
        if (!shown_ || now - start_ < 500ms || now - last_ < 200ms) return;
        last_ = now;
        drawn_ = true;
        std::fprintf(stderr, "\r  %s %s / %s\x1b[K", what, clockText(position).c_str(), clockText(seconds).c_str());
        std::fflush(stderr);
    }

private:
    bool shown_, drawn_ = false;
    Clock::time_point start_, last_{};
};

// The limit is on 36 + dataBytes, the larger of the two header fields: 4294967259 bytes still fit,
// one more does not.
bool tooLong(uint64_t dataBytes) { return dataBytes > UINT32_MAX - 36; }

}  // namespace

bool renderToWav(Decoder& decoder, Decoder& counter, const std::string& path, std::string& error) {
    const bool toStandardOutput = path == "-";
    const std::string name = toStandardOutput ? "standard output" : path;
    if (toStandardOutput && isatty(STDOUT_FILENO)) {
        error = "will not write a WAV file to a terminal: name a file, or send standard output elsewhere";
        return false;
    }
    const int descriptor =
        toStandardOutput ? STDOUT_FILENO : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat status = {};
    const bool seekable =
        fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && lseek(descriptor, 0, SEEK_CUR) != -1;

    Progress progress;
    std::vector<int16_t> block(2 * blockFrames);
    uint64_t countedBytes = 0;
    if (!seekable) {
        while (const size_t frames = counter.render(block.data(), blockFrames)) {
            countedBytes += frames * bytesPerFrame;
            if (tooLong(countedBytes)) break;
            progress.show("Measuring", counter.positionSeconds(), counter.info().seconds);
        }
    }
    // With a seekable target countedBytes is still 0, and this header only keeps the place;
    // otherwise its sizes are final.
    bool written = !tooLong(countedBytes) && writeAll(descriptor, waveHeader(static_cast<uint32_t>(countedBytes)));
    std::string bytes;
    uint64_t dataBytes = 0;
    while (written && !tooLong(dataBytes)) {
        const size_t frames = decoder.render(block.data(), blockFrames);
        if (frames == 0) break;
        bytes.clear();
        // A frame holds two samples, hence 2 * frames. Going through uint16_t keeps the bits of a
        // negative sample: -2 is FFFE and is stored as FE FF.
        for (size_t i = 0; i < 2 * frames; ++i) putLittleEndian(bytes, static_cast<uint16_t>(block[i]), 2);
        written = writeAll(descriptor, bytes);
        dataBytes += bytes.size();
        progress.show("Rendering", decoder.positionSeconds(), decoder.info().seconds);
    }
    if (written && tooLong(std::max(dataBytes, countedBytes))) {
        error = "the module plays too long for a WAV file";
        written = false;
    } else if (written && !seekable && dataBytes != countedBytes) {
        error = "the module did not play the same length twice: " + name + " is not a whole WAV file";
        written = false;
    } else if (written && seekable) {
        written =
            lseek(descriptor, 0, SEEK_SET) == 0 && writeAll(descriptor, waveHeader(static_cast<uint32_t>(dataBytes)));
    }
    if (!written && error.empty()) error = "cannot write " + name + ": " + std::strerror(errno);
    // close can report a write error that was held back until then. It is called before written is
    // tested, so the file is closed after a failure too, and the earlier error text stays.
    if (!toStandardOutput && close(descriptor) != 0 && written) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        written = false;
    }
    return written;
}

}  // namespace player
