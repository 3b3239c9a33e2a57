/*
 * Plays one module through libopenmpt as a single stretch of time, even when several subsongs
 * follow each other. open gathers the module's facts and measures its subsongs; renderOf pulls
 * frames and asks goOn what comes next when libopenmpt runs short; seekTo and positionSeconds
 * translate between time in the whole play and time in one subsong. subsong_ is what was chosen,
 * playing_ what is selected in libopenmpt. Nothing here locks, so callers on other threads than
 * the rendering one have to.
 */
#include "player/decoder.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include "terminal/cp437_text.h"

namespace player {

namespace {

// A text field of the module's header as the PC shows it: code page 437, ended by NUL.
std::string cp437Field(const std::string& bytes, size_t at, size_t size) {
    // substr throws when the start lies beyond the text, so the caller checks the header's size
    // first.
    std::string text = bytes.substr(at, size);
    // Without a NUL, find gives npos and the whole field stays.
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return host::utf8OfCp437(text);
}

// Blank names are dropped but the numbers keep their slots: "", "kick", " " gives the single entry
// 2, "kick".
std::vector<NamedSlot> namedSlots(const std::vector<std::string>& names) {
    std::vector<NamedSlot> named;
    for (size_t slot = 0; slot < names.size(); ++slot)
        if (names[slot].find_first_not_of(' ') != std::string::npos)
            named.push_back({static_cast<int>(slot) + 1, names[slot]});
    return named;
}

}  // namespace

// Defined here because the header only declares module_ext, and unique_ptr needs the complete type
// to delete it.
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
    // The interface belongs to the module and may be null, which is why setMuted and muted test
    // it.
    interactive_ = static_cast<openmpt::ext::interactive*>(module_->get_interface(openmpt::ext::interactive_id));
    info_.title = module_->get_metadata("title");
    info_.format = module_->get_metadata("type_long");
    info_.tracker = module_->get_metadata("tracker");
    // "message" falls back on the names, which are shown as names already.
    info_.message = module_->get_metadata("message_raw");
    info_.namesAreInstruments = module_->get_num_instruments() > 0;
    std::vector<std::string> names =
        info_.namesAreInstruments ? module_->get_instrument_names() : module_->get_sample_names();
    // libopenmpt reads a MOD's texts as the Amiga wrote them; the collection's were written
    // on the PC, so its accents are code page 437 (title at 0, 31 samples of 30 bytes at 20).
    constexpr size_t modHeaderSize = 1084;
    // The size check covers every field read below: the last sample's name starts at 20 + 30 * 30
    // = 920 and ends before 942.
    if (module_->get_metadata("type") == "mod" && bytes.size() >= modHeaderSize && names.size() == 31) {
        info_.title = cp437Field(bytes, 0, 20);
        for (size_t sample = 0; sample < names.size(); ++sample)
            names[sample] = cp437Field(bytes, 20 + 30 * sample, 22);
    }
    info_.slots = static_cast<int>(names.size());
    info_.names = namedSlots(names);
    const std::vector<std::string> samples =
        info_.namesAreInstruments ? module_->get_sample_names() : std::vector<std::string>{};
    info_.sampleSlots = static_cast<int>(samples.size());
    info_.sampleNames = namedSlots(samples);
    info_.channels = module_->get_num_channels();
    info_.subsongs = std::max(module_->get_num_subsongs(), 1);
    info_.subsongSeconds.clear();
    for (int subsong = 0; subsong < info_.subsongs; ++subsong) {
        // get_duration_seconds answers for the selected subsong, so each has to be selected to be
        // measured.
        if (info_.subsongs > 1) module_->select_subsong(subsong);
        info_.subsongSeconds.push_back(module_->get_duration_seconds());
    }
    // Has to follow the measuring: it sums the durations, puts libopenmpt back at the first
    // subsong and brings playing_ into line with it.
    selectSubsong(allSubsongs);
    return true;
}

template <typename Sample>
size_t Decoder::renderOf(Sample* stereo, size_t frames) {
    if (!module_) return 0;
    // Taken before decoding, since reading moves the position on.
    const PatternPosition before = patternPosition();
    // A short read means that the subsong ended. The rest is filled from whatever goOn selects:
    // with 2000 of 5120 frames got, the next read asks for 3120 and writes from sample 4000, two
    // samples to a frame.
    size_t got = module_->read_interleaved_stereo(sampleRate, frames, stereo);
    while (got < frames && goOn()) got += module_->read_interleaved_stereo(sampleRate, frames - got, stereo + 2 * got);
    if (got > 0) lastPlayed_ = before;
    return got;
}

// Compares with the duration measured in open, so playing_ must be a valid index into
// subsongSeconds.
bool Decoder::pastTheLastRow() const {
    return module_->get_position_seconds() >= info_.subsongSeconds[static_cast<size_t>(playing_)];
}

size_t Decoder::render(int16_t* stereo, size_t frames) { return renderOf(stereo, frames); }
size_t Decoder::render(float* stereo, size_t frames) { return renderOf(stereo, frames); }

bool Decoder::goOn() {
    // The next subsong in turn uses up no repeat; only the end of the last one does.
    if (subsong_ == allSubsongs && playing_ + 1 < info_.subsongs) {
        playSubsong(playing_ + 1);
        return true;
    }
    // A repeat starts from the beginning of what was chosen (libopenmpt's own would go on
    // from the module's restart position, which is not a later subsong's).
    if (repeatsLeft_ == 0) return false;
    // -1 is never counted down, so it repeats for ever.
    if (repeatsLeft_ > 0) --repeatsLeft_;
    playSubsong(subsong_ == allSubsongs ? 0 : subsong_);
    return true;
}

void Decoder::playSubsong(int subsong) {
    playing_ = subsong;
    module_->select_subsong(subsong);
}

// Time in the whole play: 15 seconds into the second subsong, after a first of 60, is 75 when all
// play in turn and 15 when that subsong was chosen alone.
double Decoder::positionSeconds() const {
    return module_ ? subsongStart(playing_) + module_->get_position_seconds() : 0;
}

void Decoder::seekTo(double seconds) {
    if (!module_) return;
    seconds = std::clamp(seconds, 0.0, info_.seconds);
    // libopenmpt seeks within one subsong: the one that holds the time is chosen first.
    int subsong = subsong_ == allSubsongs ? 0 : subsong_;
    // Finds the last subsong that starts at or before the time. With subsongs of 60 and 90
    // seconds, 75 selects the second and seeks to 15 within it; exactly 60 is the second's
    // beginning.
    if (subsong_ == allSubsongs)
        while (subsong + 1 < info_.subsongs && seconds >= subsongStart(subsong + 1)) ++subsong;
    // Selecting a subsong restarts it, so it has to come before the position is set, and is
    // skipped when the subsong is already the one playing.
    if (subsong != playing_) playSubsong(subsong);
    module_->set_position_seconds(seconds - subsongStart(subsong));
}

std::vector<float> Decoder::channelLevels() const {
    std::vector<float> levels;
    for (int channel = 0; channel < info_.channels; ++channel)
        levels.push_back(std::clamp(module_->get_current_channel_vu_mono(channel), 0.0f, 1.0f));
    return levels;
}

PatternPosition Decoder::patternPosition() const {
    PatternPosition at;
    // Before a module is open, all fields are zero.
    if (!module_) return at;
    // What libopenmpt decodes after a subsong's last row, it counts as the start again.
    if (pastTheLastRow()) return lastPlayed_;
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
    // libopenmpt takes hundredths of a decibel: -3 dB is passed as -300.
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
    // A module with one subsong always gets 0, so allSubsongs stays in subsong_ only where there
    // are several to play in turn.
    subsong_ = info_.subsongs > 1 ? std::clamp(subsong, int{allSubsongs}, info_.subsongs - 1) : 0;
    info_.seconds = 0;
    for (int each = 0; each < info_.subsongs; ++each)
        if (subsong_ == allSubsongs || subsong_ == each)
            info_.seconds += info_.subsongSeconds[static_cast<size_t>(each)];
    // Gives back the repeats already used up, as the play starts afresh.
    setRepeat(repeat_);
    playSubsong(subsong_ == allSubsongs ? 0 : subsong_);
    // Otherwise lastPlayed would still name a place in the earlier choice until the next frames
    // are decoded.
    lastPlayed_ = patternPosition();
}

int Decoder::playingSubsong() const { return playing_; }

// Sums the durations before the subsong: with 60, 90 and 30 seconds, subsong 2 starts at 150.
double Decoder::subsongStart(int subsong) const {
    double start = 0;
    if (subsong_ == allSubsongs)
        for (int before = 0; before < subsong && before < info_.subsongs; ++before)
            start += info_.subsongSeconds[static_cast<size_t>(before)];
    return start;
}

void Decoder::setRepeat(int count) {
    // Anything below -1 counts as -1, for ever.
    repeat_ = std::max(count, -1);
    repeatsLeft_ = repeat_;
}

}  // namespace player
