#include "player/decoder.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>

#include "platform/host/text/cp437_text.h"

namespace player {

namespace {

// A text field of the module's header as the PC shows it: code page 437, ended by NUL.
std::string cp437Field(const std::string& bytes, size_t at, size_t size) {
    std::string text = bytes.substr(at, size);
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return host::utf8OfCp437(text);
}

}  // namespace

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

bool Decoder::open(const std::string& bytes, std::string& error) {
    try {
        module_ = std::make_unique<openmpt::module>(bytes.data(), bytes.size(), discardedLog_);
    } catch (const std::exception& failure) {
        module_.reset();
        error = failure.what();
        return false;
    }
    info_.title = module_->get_metadata("title");
    std::vector<std::string> names = module_->get_sample_names();
    // libopenmpt reads a MOD's texts as the Amiga wrote them; the collection's were written
    // on the PC, so its accents are code page 437 (title at 0, 31 samples of 30 bytes at 20).
    constexpr size_t modHeaderSize = 1084;
    if (module_->get_metadata("type") == "mod" && bytes.size() >= modHeaderSize && names.size() == 31) {
        info_.title = cp437Field(bytes, 0, 20);
        for (size_t sample = 0; sample < names.size(); ++sample)
            names[sample] = cp437Field(bytes, 20 + 30 * sample, 22);
    }
    info_.sampleNames.clear();
    for (const std::string& name : names)
        if (name.find_first_not_of(' ') != std::string::npos) info_.sampleNames.push_back(name);
    info_.seconds = module_->get_duration_seconds();
    info_.channels = module_->get_num_channels();
    return true;
}

size_t Decoder::render(int16_t* stereo, size_t frames) {
    return module_ ? module_->read_interleaved_stereo(sampleRate, frames, stereo) : 0;
}

double Decoder::positionSeconds() const { return module_ ? module_->get_position_seconds() : 0; }

std::vector<float> Decoder::channelLevels() const {
    std::vector<float> levels;
    for (int channel = 0; channel < info_.channels; ++channel)
        levels.push_back(std::clamp(module_->get_current_channel_vu_mono(channel), 0.0f, 1.0f));
    return levels;
}

}  // namespace player
