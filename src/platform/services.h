#pragma once

#include "core/draw/draw_services.h"

namespace floordraw::platform {

// What a draw needs from this system: the memory it can really give and the
// largest block it can address.
DrawServices SystemDrawServices();

}  // namespace floordraw::platform
