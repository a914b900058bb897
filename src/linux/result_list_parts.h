// What the result list's files share beside its class.
#pragma once

#include <cstddef>

namespace floordraw::linux_app {

// A count of lines as Qt holds it, in an int.
int ClampToInt(std::size_t n);

// Lets screen readers see each line of every result list; once is enough.
void InstallLineAccessibility();

}  // namespace floordraw::linux_app
