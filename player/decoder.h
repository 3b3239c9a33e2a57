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
struct NamedSlot {
    int number = 0;  // the module's own, from 1
    std::string name;
};

struct ModuleInfo {
    std::string title;
    std::string format, tracker;  // as libopenmpt names them
    // An XM's or IT's instruments carry its names; a MOD's or S3M's samples do.
    bool namesAreInstruments = false;
    int slots = 0;                 // samples or instruments, named or not
    std::vector<NamedSlot> names;  // the named ones, in order, with their numbers
    // Beside instruments, the samples' own names, where authors write too.
    int sampleSlots = 0;
    std::vector<NamedSlot> sampleNames;
    std::string message;  // the song message the module holds, if any
    double seconds = 0;   // what will play: the subsong chosen, or all in turn, once
    std::vector<double> subsongSeconds;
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

    // Decodes up to the frames as stereo pairs; fewer (0 at the end) once what was chosen
    // has played through as often as it repeats.
    size_t render(int16_t* stereo, size_t frames);
    size_t render(float* stereo, size_t frames);

    double positionSeconds() const;
    // Moves to the time, kept within the subsong.
    void seekTo(double seconds);
    // How loud each channel is now, 0 to 1.
    std::vector<float> channelLevels() const;
    PatternPosition patternPosition() const;
    // Where the last frames decoded began: the end of the play, once it has ended.
    const PatternPosition& lastPlayed() const { return lastPlayed_; }
    // One cell of a pattern as libopenmpt writes it, in at most the width (0: whole).
    std::string patternCell(int pattern, int row, int channel, int width) const;

    // The gain applied to the whole output, in decibels.
    void setGain(int decibels);
    int gain() const { return gainDecibels_; }

    void setMuted(int channel, bool muted);
    bool muted(int channel) const;

    // Subsongs count from 0; choosing one (or all) starts it from its beginning.
    static constexpr int allSubsongs = -1;
    void selectSubsong(int subsong);
    int subsong() const { return subsong_; }
    // The subsong heard now, also while all play in turn.
    int playingSubsong() const;
    // Where a subsong begins in what plays: 0 unless all play in turn.
    double subsongStart(int subsong) const;

    // How many times what was chosen plays again after the first (-1: for ever).
    void setRepeat(int count);
    int repeat() const { return repeat_; }

private:
    template <typename Sample>
    size_t renderOf(Sample* stereo, size_t frames);
    // Once a subsong has ended, while all play in turn: the next, or the first again for a
    // repeat. False when the play is over.
    bool goOn();
    void playSubsong(int subsong);
    bool pastTheLastRow() const;

    // libopenmpt's log can quote the module's own texts: it goes nowhere (a stream without
    // a buffer drops what it is given). It outlives the module, which keeps using it.
    std::ostream discardedLog_{nullptr};
    std::unique_ptr<openmpt::module_ext> module_;
    openmpt::ext::interactive* interactive_ = nullptr;
    ModuleInfo info_;
    PatternPosition lastPlayed_;
    int gainDecibels_ = 0;
    int subsong_ = 0;
    int playing_ = 0;  // the subsong libopenmpt has
    int repeat_ = 0, repeatsLeft_ = 0;
};

}  // namespace player
