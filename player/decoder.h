// A module decoded by libopenmpt: what it says of itself, its audio, where it is, and what
// a listener changes while it plays (position, volume, muted channels, subsong).
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace openmpt {
class module_ext;
namespace ext {
class interactive;
}
}  // namespace openmpt

namespace player {

// Texts are UTF-8 as libopenmpt gives them, straight from the module: make them printable
// before they go to a terminal.
struct ModuleInfo {
    std::string title;
    std::vector<std::string> sampleNames;  // the named samples, in order
    double seconds = 0;                    // of the subsong chosen
    int channels = 0;
    int subsongs = 1;
};

// Where the module is: its order, pattern and row, and the speed and tempo it plays at.
struct PatternPosition {
    int order = 0, orders = 0;
    int pattern = 0, row = 0, rows = 0;
    int speed = 0, tempo = 0;
};

class Decoder {
public:
    static constexpr int sampleRate = 48000;

    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // False with libopenmpt's reason when the bytes are not a module it can play.
    bool open(const std::string& bytes, std::string& error);

    const ModuleInfo& info() const { return info_; }

    // Decodes up to the frames as 16-bit stereo pairs; fewer (0 at the end) once the
    // subsong has played through once.
    size_t render(int16_t* stereo, size_t frames);

    double positionSeconds() const;
    // Moves to the time, kept within the subsong.
    void seekTo(double seconds);
    // How loud each channel is now, 0 to 1.
    std::vector<float> channelLevels() const;
    PatternPosition patternPosition() const;
    // One cell of a pattern as libopenmpt writes it, in at most the width (0: whole).
    std::string patternCell(int pattern, int row, int channel, int width) const;

    // The gain applied to the whole output, in decibels.
    void setGain(int decibels);
    int gain() const { return gainDecibels_; }

    void setMuted(int channel, bool muted);
    bool muted(int channel) const;

    // Subsongs count from 0; choosing one starts it from its beginning.
    void selectSubsong(int subsong);
    int subsong() const { return subsong_; }

private:
    // libopenmpt's log can quote the module's own texts: it goes nowhere (a stream without
    // a buffer drops what it is given). It outlives the module, which keeps using it.
    std::ostream discardedLog_{nullptr};
    std::unique_ptr<openmpt::module_ext> module_;
    openmpt::ext::interactive* interactive_ = nullptr;
    ModuleInfo info_;
    int gainDecibels_ = 0;
    int subsong_ = 0;
};

}  // namespace player
