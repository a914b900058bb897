// A strict reader of the little JSON the program writes, written apart from
// its writer: what it reads back is what a JSON parser would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/text/utf.h"

namespace floordraw::testing {

// Declared ahead because the two aliases name it, and it in turn holds them. A vector may be named
// with an incomplete element type.
struct Json;
using JsonObject = std::vector<std::pair<std::string, Json>>;  // in the order written
using JsonArray = std::vector<Json>;

// One JSON value; numbers are 64-bit integers only. Equality compares kind and content, and since
// objects are lists, the order of their members counts too.
struct Json {
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, JsonArray, JsonObject> value;

  friend bool operator==(const Json&, const Json&) = default;
};

// Recursive descent over one shared position, at_, which the methods move forward as they accept
// text. A failure does not move it back, so callers give up at the first empty result.
class JsonReader {
 public:
  // None for anything that is not one whole JSON value between blanks:
  // raw control characters in a string, unknown escapes, lone surrogates,
  // fractions, trailing text.
  static std::optional<Json> Read(std::string_view text) {
    JsonReader reader(text);
    auto value = reader.Value();
    reader.Blanks();
    // Text left over, as in "1 2", makes the whole input invalid.
    if (!value || reader.at_ != text.size()) return std::nullopt;
    return value;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }

  // Skips blanks first, and they stay skipped even when the character does not match.
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Skips no blanks and checks only a prefix: "nullx" gets past here, but the x left over is
  // refused by whoever reads on.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<Json> Value() {
    Blanks();
    if (at_ == text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '"') {
      auto s = String();
      if (!s) return std::nullopt;
      return Json{std::move(*s)};
    }
    if (c == '[') return Array();
    if (c == '{') return Object();
    if (Word("null")) return Json{nullptr};
    if (Word("true")) return Json{true};
    if (Word("false")) return Json{false};
    // Anything else has to be a number; Integer refuses it when it finds no digit.
    return Integer();
  }

  std::optional<Json> Integer() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    const std::size_t n = at_ - digits;
    // Eighteen digits always fit 64 bits, so stoll cannot throw. "0" passes, "07" does not.
    if (n == 0 || n > 18 || (n > 1 && text_[digits] == '0')) return std::nullopt;
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
      return std::nullopt;
    }
    return Json{std::stoll(std::string(text_.substr(start, at_ - start)))};
  }

  // Four hex digits, highest first: "00e9" gives 0xE9.
  std::optional<unsigned> Hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      v <<= 4;
      if (h >= '0' && h <= '9') {
        v |= static_cast<unsigned>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        v |= static_cast<unsigned>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        v |= static_cast<unsigned>(h - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return v;
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      // Compared as unsigned, since bytes of UTF-8 text from 0x80 up would be negative where char
      // is signed, and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ == text_.size()) return std::nullopt;
      switch (text_[at_++]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          const auto high = Hex4();
          // A low surrogate cannot come first.
          if (!high || (*high >= 0xDC00 && *high <= 0xDFFF)) return std::nullopt;
          // Escapes are UTF-16 units: a pair is written out as one character.
          std::u16string units(1, static_cast<char16_t>(*high));
          if (*high >= 0xD800 && *high <= 0xDBFF) {
            // Word and not Take, so that no blank may stand between the halves. D83D followed by
            // DE00 gives U+1F600.
            if (!Word("\\u")) return std::nullopt;
            const auto low = Hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            units += static_cast<char16_t>(*low);
          }
          out += floordraw::ToUtf8(units);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  std::optional<Json> Array() {
    Take('[');
    JsonArray items;
    // The empty array is settled here because the loop demands an item after the bracket and after
    // each comma, which is also why "[1,]" is refused.
    if (Take(']')) return Json{std::move(items)};
    do {
      auto item = Value();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return Json{std::move(items)};
  }

  std::optional<Json> Object() {
    Take('{');
    JsonObject members;
    if (Take('}')) return Json{std::move(members)};
    do {
      Blanks();
      auto key = String();
      if (!key || !Take(':')) return std::nullopt;
      auto value = Value();
      if (!value) return std::nullopt;
      // Repeated keys are all kept, so a comparison shows them.
      members.emplace_back(std::move(*key), std::move(*value));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return Json{std::move(members)};
  }

  // Not owned: the text must outlive the reader, though the values returned hold their own copies.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace floordraw::testing
