// The keys of a scripted run, written as text: one code a character (UTF-8, taken as code
// page 437), with \r \e \b \t \\ \xNN and {Up} {Down} {Left} {Right} {PgUp} {PgDn} {Home}
// {End} {F1}..{F10} for the two-code keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// False, with a reason, when the script cannot be read.
bool parseKeyScript(const std::string& script, std::vector<uint8_t>& codes, std::string& error);

}  // namespace host
