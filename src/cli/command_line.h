// The command line: public draws without a window or a display, a front-end
// of its own beside the windows. The program hands it the arguments after its
// own name and its standard streams.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "core/draw/plan.h"
#include "core/public/public_draw.h"

namespace floordraw {

// What the command line needs from beyond the core.
struct CommandLineServices {
  Sha256Function sha256;
  StorageLimits limits;  // what the machine can give a draw
};

// Runs one command; the exit code: 0 done (a record verified), 1 a record
// that does not verify, 2 bad usage, refused parameters or unreadable input.
int RunCommandLine(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                   std::ostream& err, const CommandLineServices& services);

}  // namespace floordraw
