/*
 * Gathers the services' and the result list's figures into the limits CheckStorage tests, asking
 * for free memory anew on each call.
 */
#include "core/draw/draw_services.h"

namespace floordraw {

StorageLimits StorageLimitsFor(const DrawServices& services, ResultListCapacity capacity) {
  return {.availableBytes = services.availableMemory ? services.availableMemory()
                                                     : StorageLimits{}.availableBytes,
          .largestBlockBytes = services.largestBlockBytes,
          .bytesPerLine = capacity.bytesPerLine,
          .maxLines = capacity.maxLines};
}

}  // namespace floordraw
