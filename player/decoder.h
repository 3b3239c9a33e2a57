// A module decoded by libopenmpt: what it says of itself, its audio, and where it is.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace openmpt {
class module;
}

namespace player {

// Texts are UTF-8 as libopenmpt gives them, straight from the module: make them printable
// before they go to a terminal.
struct ModuleInfo {
    std::string title;
    std::vector<std::string> sampleNames;  // the named samples, in order
    double seconds = 0;
    int channels = 0;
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
    // module has played through once.
    size_t render(int16_t* stereo, size_t frames);

    double positionSeconds() const;
    // How loud each channel is now, 0 to 1.
    std::vector<float> channelLevels() const;

private:
    // libopenmpt's log can quote the module's own texts: it goes nowhere (a stream without
    // a buffer drops what it is given). It outlives the module, which keeps using it.
    std::ostream discardedLog_{nullptr};
    std::unique_ptr<openmpt::module> module_;
    ModuleInfo info_;
};

}  // namespace player
