#include "player/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/catalogue.h"
#include "platform/host/text/cp437_text.h"
#include "platform/host_program/demo_collection/demo_collection.h"

namespace {

struct Rendered {
    double seconds = 0;
    double rms = 0;  // of both channels, full scale 1
};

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
    result.rms = frames > 0 ? std::sqrt(squares / (2.0 * static_cast<double>(frames))) : 0;
    return result;
}

TEST(Decoder, TitleSamplesAndLengthOfADemoModule) {
    const std::string module = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    player::Decoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(module, error)) << error;
    EXPECT_EQ(decoder.info().title, "Aerodrome");
    EXPECT_EQ(decoder.info().sampleNames, (std::vector<std::string>{"square lead", "round bass"}));
    EXPECT_NEAR(decoder.info().seconds, demo::moduleSeconds, 1e-6);
    EXPECT_EQ(decoder.info().channels, 4);
}

// The collection was made on the PC: the accents of its modules' texts are code page 437.
TEST(Decoder, TextsOfAModAreCodePage437) {
    std::string module = demo::makeModule({"A", "B", "M\x82lodie \x90t\x82"}, demo::standardSeed);
    const std::string sample = "Fl\x81gel\x1b[31m";
    std::copy(sample.begin(), sample.end(), module.begin() + 20 + 30 * 4);
    module[20 + 30 * 4 + 25] = 64;
    player::Decoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(module, error)) << error;
    EXPECT_EQ(decoder.info().title, "M\u00e9lodie \u00c9t\u00e9");
    EXPECT_EQ(decoder.info().sampleNames,
              (std::vector<std::string>{"square lead", "round bass", "Fl\u00fcgel\x1b[31m"}));
}

TEST(Decoder, SpeedChangesAndAJumpBackEndThePlay) {
    std::string module = demo::makeModule({"A", "B", "Loop"}, demo::standardSeed);
    // Row 0: speed 3; row 31: jump back to position 0, which ends the play there.
    unsigned char* cells = reinterpret_cast<unsigned char*>(&module[1084]);
    cells[12 + 2] = 0x0F;
    cells[12 + 3] = 3;
    cells[31 * 16 + 12 + 2] = 0x0B;
    cells[31 * 16 + 12 + 3] = 0;
    player::Decoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(module, error)) << error;
    EXPECT_NEAR(decoder.info().seconds, 32 * 3 / 50.0, 1e-6);
    EXPECT_NEAR(renderWhole(decoder).seconds, 32 * 3 / 50.0, 0.2);
}

TEST(Decoder, NotAModule) {
    const std::string cases[] = {"", std::string(2000, 'x'), "Extended Module: but nothing after it",
                                 demo::makeModule({"A", "B", "T"}, demo::standardSeed).substr(0, 600)};
    for (const std::string& bytes : cases) {
        player::Decoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.open(bytes, error)) << bytes.substr(0, 40);
        EXPECT_FALSE(error.empty());
        int16_t frame[2];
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
        std::string title = entry.title.substr(0, 20);  // as much as the header holds
        while (!title.empty() && title.back() == ' ') title.pop_back();
        if (opened && std::abs(decoder.info().seconds - demo::moduleSeconds) <= 0.2 && decoder.info().channels == 4 &&
            decoder.info().title == host::utf8OfCp437(title))
            continue;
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
    for (size_t i = 0; i < entries.size(); i += 211) chosen.push_back(entries[i]);
    for (const auto& entry : entries)
        if (entry.name == "AERODROM" || entry.name == "ART_OF_F" || entry.name == "CLOCKWIS" ||
            entry.name == "22ST_CT_")
            chosen.push_back(entry);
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

}  // namespace
