// Rules of the application shell that both front-ends share.
#pragma once

#include <string>
#include <string_view>

namespace floordraw {

// The error box's text: a full stop is appended when the message is not empty
// and its last UTF-16 code unit lies above ".".
std::u16string ErrorBoxText(std::u16string_view message);

// The application title from the executable's path: the file name after the
// last "\" or "/", cut at its first ".", every character after the first
// lower-cased.
std::u16string ApplicationTitle(std::u16string_view executablePath);

// Lower case of one UTF-16 code unit, for the scripts a file name is likely to
// be written in (Latin, Greek, Cyrillic, full-width Latin); others are kept.
char16_t ToLower(char16_t c);

}  // namespace floordraw
