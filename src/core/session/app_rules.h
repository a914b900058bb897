// Rules of the application shell that both front-ends share.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/message.h"

namespace floordraw {

// The platform's own lower-case mapping of a text.
using LowerCase = std::function<std::u16string(std::u16string_view)>;

// The application title from the executable's path: the file name after the
// last "\" or "/", cut at its first ".", every character after the first
// lower-cased by the platform's mapping, as the system's own programs do.
std::u16string ApplicationTitle(std::u16string_view executablePath, const LowerCase& lowerCase);

// The text of the "Application Error" box for a failure that escapes the
// start-up: its kind, the module and its message.
std::u16string StartupFailureText(std::exception_ptr failure, std::u16string_view modulePath);

// How a system lays out an installed program and its data.
enum class InstallLayout {
  Windows,  // all in the program's folder, separated by "\\"
  Unix,     // the program in <prefix>/bin, its data in <prefix>/share/floordraw
};

// Where the verification page shipped with the program may be, the first
// choice first: beside the program, then where the layout keeps data.
std::vector<std::u16string> VerifyPageCandidates(std::u16string_view programDirectory,
                                                 InstallLayout layout);

// The verification page to open, or the box that says where it was looked for.
struct VerifyPageLookup {
  std::optional<std::u16string> page;
  std::u16string missingText;

  // The error box shown when there is no page; it refers to this lookup.
  Message MissingBox() const;
};

// The first of the candidates that `isFile` finds to be a file.
VerifyPageLookup FindVerifyPage(std::u16string_view programDirectory, InstallLayout layout,
                                const std::function<bool(const std::u16string&)>& isFile);

// A window's place on screen, frame included, in the screen's pixels.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// A window of that size centred on `area`; odd sizes round towards the top
// left.
ScreenRect CentredOn(const ScreenRect& area, int width, int height);

// Where a resizable window opens: at the size it asks for, cut to the work
// area (the screen less the taskbar) of the monitor it opens on, and centred
// there, so that all of it and its caption can be reached.
ScreenRect PlaceInWorkArea(const ScreenRect& workArea, int width, int height);

}  // namespace floordraw
