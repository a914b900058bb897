// The command line as the program runs it: this system's services and
// standard streams.
#pragma once

#include <span>
#include <string_view>

namespace floordraw {

// The arguments after the program's name; returns the exit code. Never
// throws: every way out ends with a word on standard error and a code.
int RunCommandLineProgram(std::span<const std::string_view> args);

}  // namespace floordraw
