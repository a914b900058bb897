/*
 * Binds the command line to this machine's SHA-256, memory figures and standard streams, turning
 * any exception into a message and exit code 2.
 */
#include "cli/program.h"

#include <exception>
#include <iostream>

#include "cli/command_line.h"
#include "core/text/errors.h"
#include "core/text/utf.h"
#include "platform/memory.h"
#include "platform/sha256.h"

namespace floordraw {

int RunCommandLineProgram(std::span<const std::string_view> args) {
  try {
    // Built inside the try, so an exception from either memory query is reported too.
    const CommandLineServices services{
        .sha256 = platform::Sha256,
        .limits = {.availableBytes = platform::AvailableMemoryBytes(),
                   .largestBlockBytes = platform::LargestBlockBytes()}};
    return RunCommandLine(args, std::cin, std::cout, std::cerr, services);
  } catch (...) {
    std::cerr << "floordraw: " << ToUtf8(ErrorBoxText(std::current_exception())) << '\n';
    return 2;
  }
}

}  // namespace floordraw
