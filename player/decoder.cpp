#include "player/decoder.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include "terminal/cp437_text.h"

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
        // A seek starts the samples that would be playing there, not silence until the next note.
        module_ = std::make_unique<openmpt::module_ext>(bytes.data(), bytes.size(), discardedLog_,
                                                        std::map<std::string, std::string>{{"seek.sync_samples", "1"}});
    } catch (const std::exception& failure) {
        module_.reset();
        error = failure.what();
        return false;
    }
    interactive_ = static_cast<openmpt::ext::interactive*>(module_->get_interface(openmpt::ext::interactive_id));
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
    info_.channels = module_->get_num_channels();
    info_.subsongs = std::max(module_->get_num_subsongs(), 1);
    selectSubsong(0);
    return true;
}

size_t Decoder::render(int16_t* stereo, size_t frames) {
    return module_ ? module_->read_interleaved_stereo(sampleRate, frames, stereo) : 0;
}

double Decoder::positionSeconds() const { return module_ ? module_->get_position_seconds() : 0; }

void Decoder::seekTo(double seconds) {
    if (module_) module_->set_position_seconds(std::clamp(seconds, 0.0, info_.seconds));
}

std::vector<float> Decoder::channelLevels() const {
    std::vector<float> levels;
    for (int channel = 0; channel < info_.channels; ++channel)
        levels.push_back(std::clamp(module_->get_current_channel_vu_mono(channel), 0.0f, 1.0f));
    return levels;
}

PatternPosition Decoder::patternPosition() const {
    PatternPosition at;
    if (!module_) return at;
    at.order = module_->get_current_order();
    at.orders = module_->get_num_orders();
    at.pattern = module_->get_current_pattern();
    at.row = module_->get_current_row();
    at.rows = module_->get_pattern_num_rows(at.pattern);
    at.speed = module_->get_current_speed();
    at.tempo = module_->get_current_tempo();
    return at;
}

std::string Decoder::patternCell(int pattern, int row, int channel, int width) const {
    return module_ ? module_->format_pattern_row_channel(pattern, row, channel, static_cast<size_t>(width)) : "";
}

void Decoder::setGain(int decibels) {
    gainDecibels_ = decibels;
    if (module_) module_->set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, 100 * decibels);
}

void Decoder::setMuted(int channel, bool muted) {
    if (interactive_ && channel >= 0 && channel < info_.channels) interactive_->set_channel_mute_status(channel, muted);
}

bool Decoder::muted(int channel) const {
    return interactive_ && channel >= 0 && channel < info_.channels && interactive_->get_channel_mute_status(channel);
}

void Decoder::selectSubsong(int subsong) {
    if (!module_) return;
    subsong_ = std::clamp(subsong, 0, info_.subsongs - 1);
    if (module_->get_num_subsongs() > 1) module_->select_subsong(subsong_);
    info_.seconds = module_->get_duration_seconds();
}

}  // namespace player
