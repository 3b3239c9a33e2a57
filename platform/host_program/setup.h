// Builds the host PC from the command line's options.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host_program/command_line.h"
#include "platform/host/pc.h"

namespace host {

// Opens the window front-end: null with a reason when it cannot.
typedef std::function<std::unique_ptr<FrontEnd>(const Vga&, std::string& error)> WindowOpener;

// False with a one-line reason when a folder or device cannot be used. openWindow is empty
// in a program built without the window front-end.
bool configurePc(Pc& machine, const Options& options, const WindowOpener& openWindow, std::string& error);

}  // namespace host
