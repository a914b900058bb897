/*
 * Passes the memory probe on uncalled, but the largest block as a number worked out here.
 */
#include "services.h"

#include "memory.h"

namespace floordraw::platform {

DrawServices SystemDrawServices() {
  return DrawServices{.availableMemory = AvailableMemoryBytes,
                      .largestBlockBytes = LargestBlockBytes(),
                      .startThread = {}};
}

}  // namespace floordraw::platform
