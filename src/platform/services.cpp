#include "services.h"

#include "memory.h"
#include "sha256.h"

namespace floordraw::platform {

DrawServices SystemDrawServices() {
  return DrawServices{.availableMemory = AvailableMemoryBytes,
                      .largestBlockBytes = LargestBlockBytes(),
                      .startThread = {}};
}

CommandLineServices SystemCommandLineServices() {
  return CommandLineServices{.sha256 = Sha256,
                             .limits = {.availableBytes = AvailableMemoryBytes(),
                                        .largestBlockBytes = LargestBlockBytes()}};
}

}  // namespace floordraw::platform
