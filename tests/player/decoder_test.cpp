/*
 * Opens modules built in memory with player::Decoder and holds what it reports and renders against
 * figures known from how the modules were made. Most tests open a decoder, change a setting or the
 * position, then render and measure length or loudness. Rendering moves the decoder on, so a
 * measurement covers what is left from the current position, and decoders being compared are
 * opened separately on the same bytes. The demo module is the common base: one pattern of 64 rows,
 * with a lead on channel 1 and a bass on channel 2.
 */
#include "player/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/catalogue.h"
#include "linux_program/demo_collection/demo_collection.h"
#include "terminal/cp437_text.h"
#include "tests/player/module_fixture.h"

namespace {

// What renderWhole measures while it renders, without keeping the samples.
struct Rendered {
    double seconds = 0;
    double rms = 0;  // of both channels, full scale 1
};

// The frames from where the decoder is, up to a number of seconds (all when 0).
std::vector<int16_t> renderFrames(player::Decoder& decoder, double seconds = 0) {
    // Samples are interleaved left and right, so 2 * 4096 of them are 4096 frames. Sizes are
    // halved wherever frames are counted.
    std::vector<int16_t> all, block(2 * 4096);
    const size_t wanted = static_cast<size_t>(seconds * player::Decoder::sampleRate);
    while (seconds == 0 || all.size() / 2 < wanted) {
        // The last block is cut so that the total comes out exact. One second at 48 kHz is 11
        // blocks of 4096 frames and a last one of 2944. The loop's condition keeps the subtraction
        // from going below zero.
        const size_t frames = seconds == 0 ? block.size() / 2 : std::min(block.size() / 2, wanted - all.size() / 2);
        const size_t got = decoder.render(block.data(), frames);
        all.insert(all.end(), block.begin(), block.begin() + static_cast<long>(2 * got));
        // Fewer frames than asked for means the play has ended. With a length of 0 this is the
        // sole way out, so a decoder that repeats for ever needs a length.
        if (got < frames) break;
    }
    return all;
}

// Root mean square over the samples of both channels together, where -32768 counts as full scale.
// No samples give 0 rather than a division by zero.
double rmsOf(const std::vector<int16_t>& samples) {
    double squares = 0;
    for (int16_t sample : samples) squares += std::pow(sample / 32768.0, 2);
    return samples.empty() ? 0 : std::sqrt(squares / static_cast<double>(samples.size()));
}

// Keeps the order of the slots and drops their numbers; the test of names and numbers compares
// both.
std::vector<std::string> namesOf(const player::ModuleInfo& info) {
    std::vector<std::string> names;
    for (const player::NamedSlot& slot : info.names) names.push_back(slot.name);
    return names;
}

// Hands back the decoder it was given, so that a setting can be chained to the opening. A failed
// open is recorded but does not stop the caller: gtest's ASSERT macros need a function that
// returns void.
player::Decoder& opened(player::Decoder& decoder, const std::string& module) {
    std::string error;
    EXPECT_TRUE(decoder.open(module, error)) << error;
    return decoder;
}

// Runs until render gives no frames, adding up squares as it goes. It starts from the current
// position and would never return with an endless repeat.
Rendered renderWhole(player::Decoder& decoder) {
    std::vector<int16_t> block(2 * 4096);
    size_t frames = 0;
    double squares = 0;
    while (const size_t got = decoder.render(block.data(), block.size() / 2)) {
        for (size_t i = 0; i < 2 * got; ++i) squares += std::pow(block[i] / 32768.0, 2);
        frames += got;
    }
    Rendered result;
    result.seconds = static_cast<double>(frames) / player::Decoder::sampleRate;
    // Two samples to a frame, hence the 2.0.
    result.rms = frames > 0 ? std::sqrt(squares / (2.0 * static_cast<double>(frames))) : 0;
    return result;
}

TEST(Decoder, TitleSamplesAndLengthOfADemoModule) {
    const std::string module = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    player::Decoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(module, error)) << error;
    EXPECT_EQ(decoder.info().title, "Aerodrome");
    EXPECT_EQ(namesOf(decoder.info()), (std::vector<std::string>{"square lead", "round bass"}));
    // The length comes from the opened module, before anything is rendered, so the tolerance can
    // be tiny. Lengths measured by rendering get a wider one.
    EXPECT_NEAR(decoder.info().seconds, demo::moduleSeconds, 1e-6);
    EXPECT_EQ(decoder.info().channels, 4);
}

// The collection was made on the PC: the accents of its modules' texts are code page 437.
TEST(Decoder, TextsOfAModAreCodePage437) {
    // In code page 437 the byte 82 is é, 90 is É and 81, used in the sample's name below, is ü.
    std::string module = demo::makeModule({"A", "B", "M\x82lodie \x90t\x82"}, demo::standardSeed);
    const std::string sample = "Fl\x81gel\x1b[31m";
    // A MOD header is 20 bytes of title followed by sample records of 30 bytes, each starting with
    // a name of 22. Index 4 is the fifth sample, at byte 140, and the 11 bytes written fit its
    // name.
    std::copy(sample.begin(), sample.end(), module.begin() + 20 + 30 * 4);
    // Byte 25 of a sample record is its volume, from 0 to 64.
    module[20 + 30 * 4 + 25] = 64;
    player::Decoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(module, error)) << error;
    EXPECT_EQ(decoder.info().title, "M\u00e9lodie \u00c9t\u00e9");
    // The accent is converted but the escape byte comes through as it was, so whoever shows a name
    // has to make it printable first.
    EXPECT_EQ(namesOf(decoder.info()), (std::vector<std::string>{"square lead", "round bass", "Fl\u00fcgel\x1b[31m"}));
}

TEST(Decoder, SpeedChangesAndAJumpBackEndThePlay) {
    std::string module = demo::makeModule({"A", "B", "Loop"}, demo::standardSeed);
    // Row 0: speed 3; row 31: jump back to position 0, which ends the play there.
    unsigned char* cells = reinterpret_cast<unsigned char*>(&module[1084]);
    // Pattern data starts at byte 1084, with 4 bytes to a cell and 4 channels to a row of 16
    // bytes. Offset 12 is channel 4, which the demo leaves empty, so no note is lost. Bytes 2 and
    // 3 hold the effect and its parameter: 0F sets the speed, 0B jumps to a position.
    cells[12 + 2] = 0x0F;
    cells[12 + 3] = 3;
    cells[31 * 16 + 12 + 2] = 0x0B;
    cells[31 * 16 + 12 + 3] = 0;
    player::Decoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(module, error)) << error;
    // Rows 0 to 31 are played, 3 ticks each, at the 50 ticks a second of tempo 125: 96 / 50 = 1.92
    // s.
    EXPECT_NEAR(decoder.info().seconds, 32 * 3 / 50.0, 1e-6);
    EXPECT_NEAR(renderWhole(decoder).seconds, 32 * 3 / 50.0, 0.2);
}

TEST(Decoder, NotAModule) {
    // Nothing at all, bytes of no format, the opening words of an XM with no header behind them,
    // and a MOD cut at byte 600, inside its sample records.
    const std::string cases[] = {"", std::string(2000, 'x'), "Extended Module: but nothing after it",
                                 demo::makeModule({"A", "B", "T"}, demo::standardSeed).substr(0, 600)};
    for (const std::string& bytes : cases) {
        player::Decoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.open(bytes, error)) << bytes.substr(0, 40);
        EXPECT_FALSE(error.empty());
        int16_t frame[2];
        // Rendering after a failed open is allowed and gives no frames.
        EXPECT_EQ(decoder.render(frame, 1), 0u);
    }
}

// Every module of the demo collection is one libopenmpt plays, for its stated length.
TEST(Decoder, EveryDemoModuleDecodesWithItsStatedLength) {
    const auto entries = demo::makeCatalogue(demo::standardSeed);
    ASSERT_EQ(entries.size(), static_cast<size_t>(collectionLines));
    int wrong = 0;
    for (const auto& entry : entries) {
        player::Decoder decoder;
        std::string error;
        const bool opened = decoder.open(demo::makeModule(entry, demo::standardSeed), error);
        // The cut can leave a space at the end, which the decoder's title does not have, so
        // trailing spaces are taken off before comparing.
        std::string title = entry.title.substr(0, 20);  // as much as the header holds
        while (!title.empty() && title.back() == ' ') title.pop_back();
        if (opened && std::abs(decoder.info().seconds - demo::moduleSeconds) <= 0.2 && decoder.info().channels == 4 &&
            decoder.info().title == host::utf8OfCp437(title))
            continue;
        // The first five mismatches are described and the rest just counted, so a fault common to
        // the whole collection does not flood the log.
        if (++wrong <= 5)
            ADD_FAILURE() << entry.author << "\\" << entry.name << ": " << (opened ? "" : error) << " "
                          << decoder.info().seconds << " s, title \"" << decoder.info().title << "\"";
    }
    EXPECT_EQ(wrong, 0);
}

// The demo's modules are heard: a spread of them over every collection, probes included,
// each rendered whole plays for its stated length and is not silent.
TEST(Decoder, DemoModulesRenderToTheirStatedLength) {
    const auto entries = demo::makeCatalogue(demo::standardSeed);
    std::vector<demo::CatalogueEntry> chosen;
    // Takes entries 0, 211, 422 and so on. The named ones are added after them, and one that falls
    // on such an index is simply rendered twice.
    for (size_t i = 0; i < entries.size(); i += 211) chosen.push_back(entries[i]);
    for (const auto& entry : entries)
        if (entry.name == "AERODROM" || entry.name == "ART_OF_F" || entry.name == "CLOCKWIS" ||
            entry.name == "22ST_CT_")
            chosen.push_back(entry);
    // Keeps the test from passing on a collection that came out empty or far too small.
    ASSERT_GE(chosen.size(), 60u);
    for (const auto& entry : chosen) {
        player::Decoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.open(demo::makeModule(entry, demo::standardSeed), error)) << entry.name << ": " << error;
        const Rendered rendered = renderWhole(decoder);
        EXPECT_NEAR(rendered.seconds, demo::moduleSeconds, 0.2) << entry.author << "\\" << entry.name;
        EXPECT_GT(rendered.rms, 0.01) << entry.author << "\\" << entry.name << " is silent";
    }
}

// What a listener changes: each against a decoder of the same module left alone.
TEST(Decoder, GainScalesTheWholeOutput) {
    const std::string module = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    player::Decoder plain, softer, louder;
    // Gains are in decibels and are set after opening. -6 dB multiplies the amplitude by
    // 10^(-6/20), about 0.501, and +3 dB by about 1.413.
    opened(softer, module).setGain(-6);
    opened(louder, module).setGain(3);
    const double rms = rmsOf(renderFrames(opened(plain, module)));
    // The ratios below divide by this value, so a silent module has to stop the test here.
    ASSERT_GT(rms, 0.01);
    EXPECT_NEAR(rmsOf(renderFrames(softer)) / rms, std::pow(10, -6 / 20.0), 0.01);
    // This also relies on the module leaving headroom: peaks clipped at +3 dB would pull the ratio
    // below 1.413.
    EXPECT_NEAR(rmsOf(renderFrames(louder)) / rms, std::pow(10, 3 / 20.0), 0.01);
    EXPECT_EQ(softer.gain(), -6);
}

// Channel 1 plays the lead, channel 2 the bass, 3 and 4 nothing: muting 1 leaves the bass
// alone, muting 3 changes nothing, and unmuting brings the lead back.
TEST(Decoder, AMutedChannelIsNotHeard) {
    const std::string module = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    player::Decoder whole, noLead, noBass, noThird, backAgain;
    // setMuted counts channels from 0, so index 0 is channel 1, the lead.
    opened(noLead, module).setMuted(0, true);
    opened(noBass, module).setMuted(1, true);
    opened(noThird, module).setMuted(2, true);
    opened(backAgain, module).setMuted(0, true);
    backAgain.setMuted(0, false);
    EXPECT_TRUE(noLead.muted(0));
    EXPECT_FALSE(noLead.muted(1));
    EXPECT_FALSE(backAgain.muted(0));
    // The names cross over: what is left without the bass is the lead, and the other way round.
    const double all = rmsOf(renderFrames(opened(whole, module))), lead = rmsOf(renderFrames(noBass)),
                 bass = rmsOf(renderFrames(noLead));
    EXPECT_GT(lead, 0.01);
    EXPECT_GT(bass, 0.01);
    EXPECT_LT(bass, all * 0.9);
    EXPECT_LT(lead, all * 0.9);
    // Uncorrelated parts: their powers add up to the whole's.
    EXPECT_NEAR(lead * lead + bass * bass, all * all, all * all * 0.15);
    EXPECT_NEAR(rmsOf(renderFrames(noThird)), all, all * 0.01);
    EXPECT_NEAR(rmsOf(renderFrames(backAgain)), all, all * 0.01);
    noLead.setMuted(9, true);  // no such channel: nothing happens
    EXPECT_FALSE(noLead.muted(9));
}

TEST(Decoder, ASeekMovesThePositionWithinTheModule) {
    const std::string module = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    player::Decoder decoder;
    opened(decoder, module);
    renderFrames(decoder, 1.0);
    EXPECT_NEAR(decoder.positionSeconds(), 1.0, 0.05);
    decoder.seekTo(6.0);
    EXPECT_NEAR(decoder.positionSeconds(), 6.0, 0.13);  // a seek lands on a row (0.12 s)
    const player::PatternPosition at = decoder.patternPosition();
    // At speed 6 and tempo 125 a row lasts 6 / 50 = 0.12 s, so 6.0 s is the start of row 50,
    // counted from 0.
    EXPECT_EQ(at.row, 50);
    EXPECT_EQ(at.rows, 64);
    EXPECT_EQ(at.speed, 6);
    EXPECT_EQ(at.tempo, 125);
    // Rows 50 to 63 remain: 14 * 0.12 = 1.68 s.
    EXPECT_NEAR(static_cast<double>(renderFrames(decoder).size()) / 2 / player::Decoder::sampleRate,
                demo::moduleSeconds - 6.0, 0.15)
        << "it plays on from there to the end";
    // A time before the start is taken as the start. The seek also works on a decoder that has
    // just played to its end.
    decoder.seekTo(-3);
    EXPECT_NEAR(decoder.positionSeconds(), 0, 1e-6);
}

TEST(Decoder, SubsongsAreCountedAndEachPlaysOnItsOwn) {
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    player::Decoder decoder;
    opened(decoder, player_test::moduleOfTwoSubsongs(demoModule));
    EXPECT_EQ(decoder.info().subsongs, 2);
    EXPECT_EQ(decoder.subsong(), player::Decoder::allSubsongs) << "all in turn unless one is chosen";
    // The first subsong lasts three demo lengths and the second, starting at order 3, lasts one.
    // With all subsongs chosen the stated length is their sum, and choosing one changes
    // info().seconds to that one's own.
    EXPECT_NEAR(decoder.info().seconds, 4 * demo::moduleSeconds, 0.01);
    decoder.selectSubsong(0);
    EXPECT_NEAR(decoder.info().seconds, 3 * demo::moduleSeconds, 0.01);
    EXPECT_EQ(decoder.patternPosition().pattern, 0);
    decoder.selectSubsong(1);
    EXPECT_EQ(decoder.subsong(), 1);
    EXPECT_EQ(decoder.patternPosition().pattern, 1);
    EXPECT_EQ(decoder.patternPosition().order, 3);
    EXPECT_NEAR(decoder.info().seconds, demo::moduleSeconds, 0.01);
    EXPECT_NEAR(static_cast<double>(renderFrames(decoder).size()) / 2 / player::Decoder::sampleRate,
                decoder.info().seconds, 0.15);
    // Subsongs are numbered from 0, so with two of them 5 is out of range and the second stays
    // chosen.
    decoder.selectSubsong(5);
    EXPECT_EQ(decoder.subsong(), 1) << "kept within the subsongs there are";

    player::Decoder single;
    EXPECT_EQ(opened(single, demoModule).info().subsongs, 1);
}

// All in turn: the first to its end, then the second from its start, the time counted on;
// a seek reaches into either, and the last frame decoded says where the play stopped.
TEST(Decoder, AllSubsongsPlayInTurnAndASeekReachesEach) {
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    player::Decoder decoder;
    opened(decoder, player_test::moduleOfTwoSubsongs(demoModule));
    // One second past the end of the first subsong, so the play has crossed into the second.
    // playingSubsong tells which one is heard, while subsong tells what was chosen.
    renderFrames(decoder, 3 * demo::moduleSeconds + 1);
    EXPECT_EQ(decoder.playingSubsong(), 1);
    EXPECT_EQ(decoder.patternPosition().order, 3);
    // (libopenmpt gives a subsong's last row a tenth of a second more than its length.)
    EXPECT_NEAR(decoder.positionSeconds(), 3 * demo::moduleSeconds + 1, 0.15);
    decoder.seekTo(2);
    EXPECT_EQ(decoder.playingSubsong(), 0);
    // The exact boundary belongs to the subsong that starts there, not to the one that ends.
    decoder.seekTo(decoder.subsongStart(1));
    EXPECT_EQ(decoder.playingSubsong(), 1);
    EXPECT_EQ(decoder.patternPosition().pattern, 1);
    decoder.seekTo(0);
    // Muted while the first subsong is current, so that the whole play has to carry the setting
    // across the change.
    decoder.setMuted(1, true);
    EXPECT_NEAR(renderWhole(decoder).seconds, 4 * demo::moduleSeconds, 0.25) << "the whole of both";
    EXPECT_TRUE(decoder.muted(1)) << "a channel stays muted into the next subsong";
    // Read after the play has ended, when lastPlayed still has to name the last row heard: row 63
    // of 64 in order 3.
    EXPECT_EQ(decoder.lastPlayed().order, 3);
    EXPECT_EQ(decoder.lastPlayed().row, 63) << "the end, not the start again";
}

TEST(Decoder, ARepeatPlaysWhatWasChosenAgain) {
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    const std::string two = player_test::moduleOfTwoSubsongs(demoModule);
    const struct {
        int subsong, repeat;
        double plays;  // of the demo module's length
    } cases[] = {{player::Decoder::allSubsongs, 0, 4}, {player::Decoder::allSubsongs, 2, 12}, {0, 1, 6}, {1, 2, 3}};
    for (const auto& c : cases) {
        player::Decoder decoder;
        opened(decoder, two);
        decoder.selectSubsong(c.subsong);
        decoder.setRepeat(c.repeat);
        // A subsong's end can add about a tenth of a second, so the tolerance grows with the
        // number of ends: both subsongs played three times have 6, which allows 0.72 s.
        const int ends = (c.repeat + 1) * (c.subsong == player::Decoder::allSubsongs ? 2 : 1);
        EXPECT_NEAR(renderWhole(decoder).seconds, c.plays * demo::moduleSeconds, 0.12 * ends)
            << "subsong " << c.subsong << ", repeat " << c.repeat;
    }
    player::Decoder forever;
    opened(forever, two);
    forever.setRepeat(-1);
    // Five lengths go past the four that both subsongs make. The inner cast drops part frames just
    // as renderFrames does, so the sizes can be compared exactly.
    EXPECT_EQ(renderFrames(forever, 5 * demo::moduleSeconds).size(),
              static_cast<size_t>(2 * static_cast<size_t>(5 * demo::moduleSeconds * player::Decoder::sampleRate)))
        << "for ever goes on past the end of both";
}

// The modules the tests make, each with what the header must say of it.
TEST(Decoder, NamesNumbersAndFormatAreTheModulesOwn) {
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    using Slots = std::vector<std::pair<int, std::string>>;
    // A slot without a name is left out and the others keep their numbers, so the XM's empty
    // fourth name gives 1, 2, 3, 5. slots still counts the unnamed ones: 5 there, and 31 for the
    // MODs.
    const struct {
        const char* name;
        std::string module;
        bool instruments;
        int slots, channels, subsongs;
        Slots names;
        const char* format;
    } cases[] = {
        {"unnamed samples among named", player_test::moduleWithUnnamedSamples(demoModule), false, 31, 4, 1,
         Slots{{1, "square lead"}, {2, "round bass"}, {16, "Original format"}}, "ProTracker MOD (M.K.)"},
        {"instrument names", player_test::xmWithInstrumentNames({"Music by", "a friend", "of ours", "", "Greets!"}),
         true, 5, 4, 1, Slots{{1, "Music by"}, {2, "a friend"}, {3, "of ours"}, {5, "Greets!"}}, "FastTracker 2"},
        {"several subsongs", player_test::moduleOfTwoSubsongs(demoModule), false, 31, 4, 2,
         Slots{{1, "square lead"}, {2, "round bass"}}, "ProTracker MOD (M.K.)"},
        {"32 channels", player_test::moduleOfChannels(demoModule, 32), false, 31, 32, 1,
         Slots{{1, "square lead"}, {2, "round bass"}}, "32CH"},
    };
    for (const auto& c : cases) {
        player::Decoder decoder;
        opened(decoder, c.module);
        const player::ModuleInfo& info = decoder.info();
        EXPECT_EQ(info.namesAreInstruments, c.instruments) << c.name;
        EXPECT_EQ(info.slots, c.slots) << c.name;
        EXPECT_EQ(info.channels, c.channels) << c.name;
        EXPECT_EQ(info.subsongs, c.subsongs) << c.name;
        Slots names;
        for (const player::NamedSlot& slot : info.names) names.emplace_back(slot.number, slot.name);
        EXPECT_EQ(names, c.names) << c.name;
        // A part of the format's text is enough, so the wording around it may differ.
        EXPECT_NE(info.format.find(c.format), std::string::npos) << c.name << ": " << info.format;
        EXPECT_FALSE(info.tracker.empty()) << c.name;
        // libopenmpt's "message" metadata falls back to the list of names when a module has no
        // message; that list must not turn up here.
        EXPECT_EQ(info.message, "") << c.name << ": the names are not a message";
        if (c.instruments) {
            // Stops the test before the index below could reach into an empty list.
            ASSERT_EQ(info.sampleNames.size(), 1u) << c.name;
            EXPECT_EQ(info.sampleNames[0].name, "square")
                << c.name << ": the sample's own name beside the instruments'";
        } else {
            EXPECT_TRUE(info.sampleNames.empty()) << c.name << ": the samples' names are the names";
        }
        EXPECT_GT(renderWhole(decoder).rms, 0.01) << c.name << ": it sounds";
    }
}

// Channels past the tenth are muted like the first.
TEST(Decoder, AChannelPastTheTenthIsMuted) {
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    const std::string wide = player_test::moduleOfChannels(demoModule, 12);
    player::Decoder all, without;
    opened(all, wide);
    opened(without, wide);
    // Mutes indices 0 to 10, the first eleven channels, and leaves index 11, the twelfth, to be
    // heard alone.
    for (int channel = 0; channel < 11; ++channel) without.setMuted(channel, true);
    EXPECT_TRUE(without.muted(10));
    EXPECT_FALSE(without.muted(11));
    EXPECT_GT(renderWhole(without).rms, 0.005) << "channel 12 alone, its notes heard";
    // Index 0 is explicitly left unmuted here and muted last, after the twelfth, so the order of
    // the calls is not simply ascending.
    for (int channel = 0; channel < 12; ++channel) all.setMuted(channel, channel != 0);
    all.setMuted(11, true);
    all.setMuted(0, true);
    // Compared exactly: a single sample other than 0 would make the RMS greater than 0.
    EXPECT_EQ(renderWhole(all).rms, 0) << "every channel muted, the twelfth too";
}

}  // namespace
