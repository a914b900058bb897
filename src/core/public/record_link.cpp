/*
 * Packs a record into a link's fragment and reads it back. Encoder and decoder both shift bits
 * through a 32-bit buffer, with `held` counting those not yet used; older bits fall off the top
 * harmlessly. The size limit is applied in both directions, so a link made here can also be read
 * here.
 */
#include "core/public/record_link.h"

#include <cstdint>

#include "core/public/public_input.h"
#include "core/text/texts.h"

namespace floordraw {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kRecordFragment = "record=";

// The six bits a character stands for; none outside the alphabet.
std::optional<std::uint32_t> SixBits(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
  if (c == '-') return 62;
  if (c == '_') return 63;
  return std::nullopt;
}

}  // namespace

std::string Base64Url(std::string_view bytes) {
  std::string text;
  // The exact length, rounded up: 4 bytes need (16 + 2) / 3 = 6 characters.
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<std::uint8_t>(c);
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kAlphabet[(bits >> held) & 63];
    }
  }
  // The 2 or 4 bits left over are filled up with zeros on the right. The single byte "A" (0x41)
  // gives 16 and then, from its last bits 01, 16 again: "QQ".
  if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
  return text;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  const std::size_t rest = text.size() % 4;
  // One character over a multiple of 4 brings only six bits, too few for a byte.
  if (rest == 1) return std::nullopt;
  // Works out the decoded size before reserving memory: 10923 characters are 2730 groups of 4 and
  // 3 over, so 8190 + 2 = 8192 bytes, just within the limit.
  if (text.size() / 4 * 3 + (rest == 0 ? 0 : rest - 1) > kMaxLinkedRecordBytes) {
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const std::optional<std::uint32_t> six = SixBits(c);
    if (!six) return std::nullopt;
    bits = (bits << 6) | *six;
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  // Another spelling of the same bytes would be another link to one record.
  if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return bytes;
}

std::optional<std::string> RecordLink(std::string_view record) {
  if (record.size() > kMaxLinkedRecordBytes) return std::nullopt;
  std::string link(texts::kVerifyAddress);
  link += '#';
  link += kRecordFragment;
  link += Base64Url(record);
  return link;
}

// What stands before the "#" is not looked at.
std::optional<std::string> RecordFromLink(std::string_view link) {
  const std::size_t hash = link.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const std::string_view fragment = link.substr(hash + 1);
  if (!fragment.starts_with(kRecordFragment)) return std::nullopt;
  return FromBase64Url(fragment.substr(kRecordFragment.size()));
}

std::string RecordPost(std::string_view record) {
  std::string post(record);
  const std::optional<std::string> link = RecordLink(record);
  if (!link) return post;
  // The record already ends its last line, so this break makes the blank line.
  post += '\n';
  post += texts::kPostLinkLine;
  post += '\n';
  post += *link;
  post += '\n';
  return post;
}

std::string LinkedRecordText(std::string_view text, std::size_t begin, std::size_t end) {
  std::string record;
  // Needs `begin` no greater than `end`. The extra byte is for the LF a last line may lack.
  record.reserve(end - begin + 1);
  // Only the tail is cut off, so `begin` still counts from the start of the text.
  LineSplitter lines(text.substr(0, end), begin);
  for (std::string_view line; lines.Next(line);) {
    line = TrimBlanks(line);
    if (line.empty()) continue;
    record += line;
    record += '\n';
  }
  return record;
}

}  // namespace floordraw
