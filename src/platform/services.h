#pragma once

#include "core/draw/draw_services.h"
#include "core/public/command_line.h"

namespace floordraw::platform {

// What a draw needs from this system: the memory it can really give and the
// largest block it can address.
DrawServices SystemDrawServices();

// The same for the command line, with this system's SHA-256.
CommandLineServices SystemCommandLineServices();

}  // namespace floordraw::platform
