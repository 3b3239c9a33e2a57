// What the program in the Worker and the page say to each other: the terminal's bytes out,
// the keys typed in, the page's player.
#pragma once

#include <cstdint>
#include <string>

namespace web {

// Bytes for the terminal on the page (UTF-8 and ANSI sequences).
void sendToTerminal(const std::string& bytes);

// What the page has typed since the last call (the bytes its terminal sends); true when the
// page asked for a Ctrl-Break meanwhile.
bool takeTyped(std::string& bytes);

// Yields to the page's events until something is typed or a break asked for, or for at most
// milliseconds (negative: no limit).
void waitForTyping(int milliseconds);

// The page plays the module file (a path of the Worker's file system) with its own player,
// under that name, and returns when the listener has left it.
void playOnPage(const std::string& path, const std::string& name);

}  // namespace web
