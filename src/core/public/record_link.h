// A record carried in a link to the verification page, so the audience
// opens one address and reads the verdict: the page's address, "#record=",
// and the record's UTF-8 in base64url without padding (docs/public-draw.md,
// "核对链接"). The fragment never leaves the browser.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace floordraw {

// The largest record a link carries, in bytes; a larger one is checked from
// a file. 10923 base64url characters: what forums and address bars take.
inline constexpr std::size_t kMaxLinkedRecordBytes = 8192;

// base64url (RFC 4648 section 5), no "=" padding.
std::string Base64Url(std::string_view bytes);

// The only reading a link's record has: the alphabet alone, a length that is
// not 1 more than a multiple of 4, the unused low bits of the last character
// zero, at most kMaxLinkedRecordBytes bytes decoded. None otherwise, so one
// record has one link.
std::optional<std::string> FromBase64Url(std::string_view text);

// The link to a record as the window or the command line writes it (LF line
// ends, the header line to the fingerprint line); none when it is over
// kMaxLinkedRecordBytes.
std::optional<std::string> RecordLink(std::string_view record);

// The record in a link, read back: the fragment after the first "#" must be
// "record=" and a canonical base64url. The page's reading, for testing the
// links against.
std::optional<std::string> RecordFromLink(std::string_view link);

// What 复制记录 copies: the record, a blank line, "核对链接：" and the link
// on a line of its own, so a forum's link maker takes no words with it; the
// record alone when it gets no link. UTF-8, LF line ends.
std::string RecordPost(std::string_view record);

// A record as a link carries it, from text that holds one anywhere in it:
// the lines from `begin` up to `end` (where a reading found its header line
// and the end of its fingerprint line), each trimmed of blanks and ended by
// LF whatever ended it in the text, blank lines left out. The grammar reads
// it as it reads the text.
std::string LinkedRecordText(std::string_view text, std::size_t begin, std::size_t end);

}  // namespace floordraw
