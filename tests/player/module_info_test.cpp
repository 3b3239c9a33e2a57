/*
 * Checks readModuleInfo on modules built in memory: the title, sample names and length it reports,
 * a length that follows speed and jump effects, and its refusal of incomplete input.
 */
#include <gtest/gtest.h>

#include "player/module_info.h"
#include "platform/host_program/demo_collection/demo_collection.h"

namespace {

TEST(ModuleInfo, TitleSamplesAndLengthOfADemoModule) {
    const std::string module = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    player::ModuleInfo info;
    ASSERT_TRUE(player::readModuleInfo(module, info));
    EXPECT_EQ(info.title, "Aerodrome");
    EXPECT_EQ(info.sampleNames, (std::vector<std::string>{"square lead", "round bass"}));
    // A tick lasts 2.5 / 125 = 0.02 s, so the 384 ticks take 7.68 s.
    EXPECT_NEAR(info.seconds, 64 * 6 * 2.5 / 125, 1e-9) << "one pattern at speed 6, tempo 125";
}

TEST(ModuleInfo, SpeedChangesAndAJumpBackEndThePlay) {
    std::string module = demo::makeModule({"A", "B", "Loop"}, demo::standardSeed);
    // Row 0: speed 3; row 31: jump back to position 0, which ends the play there.
    unsigned char* cells = reinterpret_cast<unsigned char*>(&module[1084]);
    // Offset 12 is the fourth 4-byte cell of a 16-byte row.
    cells[12 + 2] = 0x0F;
    cells[12 + 3] = 3;
    cells[31 * 16 + 12 + 2] = 0x0B;
    cells[31 * 16 + 12 + 3] = 0;
    player::ModuleInfo info;
    ASSERT_TRUE(player::readModuleInfo(module, info));
    EXPECT_NEAR(info.seconds, 32 * 3 * 2.5 / 125, 1e-9);
}

TEST(ModuleInfo, NotAModule) {
    player::ModuleInfo info;
    EXPECT_FALSE(player::readModuleInfo("", info));
    EXPECT_FALSE(player::readModuleInfo(std::string(2000, 'x'), info));
    // 1500 lies past the 1084-byte header but before the pattern's end at 2108.
    std::string truncated = demo::makeModule({"A", "B", "T"}, demo::standardSeed).substr(0, 1500);
    EXPECT_FALSE(player::readModuleInfo(truncated, info)) << "its pattern is cut off";
}

}  // namespace
