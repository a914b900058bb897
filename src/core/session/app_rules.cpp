/*
 * Works out the texts, paths and window rectangles an application shell needs, with nothing kept
 * between calls. What depends on the platform comes in as an argument: the lower-casing, the file
 * test and the install layout. FindVerifyPage takes its paths from VerifyPageCandidates and
 * returns either the first hit or a text listing them all; PlaceInWorkArea limits the size before
 * CentredOn positions it.
 */
#include "core/session/app_rules.h"

#include <algorithm>

#include "core/text/errors.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

// A view into `path`, valid only as long as its text; empty when the path ends in a separator.
std::u16string_view FileName(std::u16string_view path) {
  const auto slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::u16string ApplicationTitle(std::u16string_view executablePath, const LowerCase& lowerCase) {
  std::u16string_view name = FileName(executablePath);
  // With no dot, find gives npos and the whole name stays. "DRAW.Old.exe" becomes "DRAW", while
  // ".exe" leaves nothing and so an empty title.
  name = name.substr(0, name.find(u'.'));
  if (name.empty()) return {};
  // The first character whole, a surrogate pair included.
  const std::size_t first = name.size() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF &&
                                    name[1] >= 0xDC00 && name[1] <= 0xDFFF
                                ? 2
                                : 1;
  return std::u16string(name.substr(0, first)) + lowerCase(name.substr(first));
}

std::u16string StartupFailureText(std::exception_ptr failure, std::u16string_view modulePath) {
  const FailureDescription described = DescribeFailure(failure);
  return texts::Joined(texts::kStartupFailureOpen, described.kind, texts::kStartupFailureMiddle,
                       FileName(modulePath), texts::kStartupFailureClose,
                       ErrorBoxText(described.message));
}

std::vector<std::u16string> VerifyPageCandidates(std::u16string_view programDirectory,
                                                 InstallLayout layout) {
  const bool windows = layout == InstallLayout::Windows;
  const auto separator = [windows](char16_t c) { return c == u'/' || (windows && c == u'\\'); };
  std::u16string_view folder = programDirectory;
  while (folder.size() > 1 && separator(folder.back())) folder.remove_suffix(1);
  std::u16string beside(folder);
  // An empty directory gets no separator, so its candidate is the bare file name. The root "/"
  // kept its own above and gets no second one.
  if (!beside.empty() && !separator(beside.back())) beside += windows ? u'\\' : u'/';
  std::vector<std::u16string> candidates{beside + std::u16string(texts::kVerifyPageFile)};
  if (!windows) {
    // Named without "..", as the browser will show it.
    const std::size_t cut = folder.rfind(u'/');
    // "/usr/bin" is cut at 4 and gives "/usr/share/floordraw/"; "/bin" is cut at 0 and gives
    // "/share/floordraw/". A folder without a slash has no parent to name.
    if (cut != std::u16string_view::npos && folder != u"/") {
      candidates.push_back(std::u16string(folder.substr(0, cut)) + u"/share/floordraw/" +
                           std::u16string(texts::kVerifyPageFile));
    }
  }
  return candidates;
}

Message VerifyPageLookup::MissingBox() const {
  return {missingText, texts::kRefusalCaption, MessageKind::Error};
}

VerifyPageLookup FindVerifyPage(std::u16string_view programDirectory, InstallLayout layout,
                                const std::function<bool(const std::u16string&)>& isFile) {
  const std::vector<std::u16string> candidates = VerifyPageCandidates(programDirectory, layout);
  for (const std::u16string& candidate : candidates) {
    if (isFile(candidate)) return {candidate, {}};
  }
  return {std::nullopt, texts::VerifyPageMissingText(candidates)};
}

ScreenRect CentredOn(const ScreenRect& area, int width, int height) {
  return {area.left + (area.width - width) / 2, area.top + (area.height - height) / 2, width,
          height};
}

ScreenRect PlaceInWorkArea(const ScreenRect& workArea, int width, int height) {
  // std::clamp needs its upper bound no lower than its lower one, hence the max with 0 for a
  // negative work area.
  const int w = std::clamp(width, 0, std::max(workArea.width, 0));
  const int h = std::clamp(height, 0, std::max(workArea.height, 0));
  return CentredOn(workArea, w, h);
}

}  // namespace floordraw
