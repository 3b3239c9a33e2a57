// Texts from files, names and the command line quoted in what the program writes: no byte of
// them reaches the terminal raw (a clipboard write, a title, a screen clear, a CR that hides
// what came before).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "terminal/cp437_text.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;
using testing_support::TempFolder;

// Plants control sequences in four places the program quotes back: a config line, a catalogue
// path, a folder name and an option's value. Each run then has to write them as \xNN text.
TEST(PrintableOutput, NothingQuotedCanDriveTheTerminal) {
    TempFolder folder;
    folder.write("program/VORLANDA.CFG", "PLAYER\x1B]0;PWNED\x07.SH\r\n-q\r\n");
    // The path part is 25 bytes, control bytes counted, so 12 spaces start the title at byte 37.
    // The title's 9 bytes and 21 spaces take 30 more. Changing the path's length means changing
    // the padding with it.
    folder.write("program/VORLANDA.DAT", "ZOLVIK\\AE\x1B]52;c;aGk=\x07.MOD" + std::string(12, ' ') + "Aerodrome" +
                                             std::string(21, ' ') + "x\r\n");
    // C2 9B is the UTF-8 form of the control character U+009B. It has to come out as two escapes,
    // whereas the option's value below carries a bare 9B.
    const std::string discName = "d\x1B[2Jx\xC2\x9B";
    folder.write(discName + "/MODULES/AUTHORS.A-F/ZOLVIK/BLUE.MOD", "M.K.");
    const std::string program = (folder.path() / "program").string();
    const std::string disc = "D=" + (folder.path() / discName).string();
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string shown;
    } cases[] = {
        {"the player's name in VORLANDA.CFG", {"--check", "--cdrom", disc, program}, "\"PLAYER\\x1B]0;PWNED\\x07.SH\""},
        {"a catalogue line among the missing modules",
         {"--check", "--cdrom", disc, program},
         "AE\\x1B]52;c;aGk=\\x07.MOD"},
        {"a disc folder's name", {"--check", "--cdrom", disc, program}, "d\\x1B[2Jx\\xC2\\x9B holds"},
        {"a command-line option's value", {"--cdrom", "D=n\x9B\r\x07", program}, "disc image: n\\x9B\\x0D\\x07 ("},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), QUORVISTA_PROGRAM);
        const fs::path output = folder.path() / "output", errors = folder.path() / "errors";
        testing_support::runProgram({arguments, {}, output, errors});
        const std::string said = contentOf(output) + contentOf(errors);
        // Text that is already printable passes through printableLines unchanged, so a difference
        // here means a raw byte was left in.
        EXPECT_EQ(host::printableLines(said), said) << c.what << ": a byte reached the terminal raw";
        // Without this a program that dropped the quoted text altogether would pass.
        EXPECT_NE(said.find(c.shown), std::string::npos) << c.what << ": not shown as " << c.shown << " in\n" << said;
    }
}

}  // namespace
