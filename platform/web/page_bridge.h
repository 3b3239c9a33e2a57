// What the program in the Worker and the page say to each other: the terminal's bytes out,
// the keys typed in, the page's player.
#pragma once

#include <cstdint>
#include <string>

namespace web {

// Bytes for the terminal on the page (UTF-8 and ANSI sequences).
void sendToTerminal(const std::string& bytes);

// The next key typed on the page, as the bytes its terminal sent for it; false when none
// is waiting. Keys typed while the program was busy stay apart: an Esc and the key after it
// are two keys, not Alt and a key.
bool takeKey(std::string& bytes);

// True once after the page asked for a Ctrl-Break.
bool takeBreak();

// Yields to the page's events until something is typed or a break asked for, or for at most
// milliseconds (negative: no limit).
void waitForTyping(int milliseconds);

// The page plays the module file (a path of the Worker's file system) with its own player,
// under that name, and returns when the listener has left it.
void playOnPage(const std::string& path, const std::string& name);

}  // namespace web
