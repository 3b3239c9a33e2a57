#include "player/decoder.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>

namespace player {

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
    info_.sampleNames.clear();
    for (const std::string& name : module_->get_sample_names())
        if (name.find_first_not_of(' ') != std::string::npos) info_.sampleNames.push_back(name);
    info_.seconds = module_->get_duration_seconds();
    info_.channels = module_->get_num_channels();
    return true;
}

size_t Decoder::render(int16_t* stereo, size_t frames) {
    return module_ ? module_->read_interleaved_stereo(sampleRate, frames, stereo) : 0;
}

double Decoder::positionSeconds() const {
    return module_ ? module_->get_position_seconds() : 0;
}

std::vector<float> Decoder::channelLevels() const {
    std::vector<float> levels;
    for (int channel = 0; channel < info_.channels; ++channel)
        levels.push_back(std::clamp(module_->get_current_channel_vu_mono(channel), 0.0f, 1.0f));
    return levels;
}

}  // namespace player
