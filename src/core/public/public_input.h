// What a host types for a public draw, read forgivingly and written back in
// the one canonical form that the announcement and anyone recomputing it use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace floordraw {

enum class PublicField { First, Last, Count, Exclude, Source, Value, Replacements };

// A source or value refused because the audience could not check it, for
// the command line to say in its own words.
struct Uncheckable {
  enum class Kind {
    SourceCharacter,  // a character unseen or read another way
    ValueCharacter,   // outside printable ASCII
    NotRandomness,    // no drand randomness for the round the source names
  };
  Kind kind = Kind::SourceCharacter;
  char32_t character = 0;   // the first such character
  std::uint64_t round = 0;  // the round the source names

  friend bool operator==(const Uncheckable&, const Uncheckable&) = default;
};

// An input refused: the message a window shows and the field it focuses.
struct Refusal {
  std::u16string message;
  PublicField field;
  std::optional<Uncheckable> uncheckable = std::nullopt;

  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// The floors low to high, both included.
struct FloorRun {
  std::int32_t low;
  std::int32_t high;

  friend bool operator==(const FloorRun&, const FloorRun&) = default;
};

// The excluded floors as typed, in any order, overlapping or not: items
// apart by ",", "，", "、" or blanks (space, tab, no-break space, full-width
// space, line breaks); each a floor or a range "a..b", "a~b", "a～b" or "a-b",
// with blanks allowed around the range mark. Digits are ASCII or full-width.
// A "-" or "－" is a minus sign when a digit follows it and no digit comes
// just before it, and a range mark otherwise: "-5--3" and "-5 - -3" are -5 to
// -3, "5 -8" is 5 and -8. A range must not run downwards. Refuses an item it
// cannot read, or one outside [first, last], naming the item as typed.
// Returns the maximal runs, ascending.
std::variant<Refusal, std::vector<FloorRun>> ParseExclusions(std::u16string_view text,
                                                             std::int32_t first, std::int32_t last);

// A first floor, last floor or count as typed in a window: a whole number
// of 32 bits, ASCII or full-width digits, an optional leading minus, blanks
// around it. Refuses it naming the field.
std::variant<Refusal, std::int32_t> ParseNumberField(std::u16string_view text, PublicField field);

// The canonical form: "1, 17..19, 25"; empty when there are none.
std::string ExclusionText(std::span<const FloorRun> runs);
// Sorted by their low floors, overlapping and touching runs made one.
std::vector<FloorRun> MergeRuns(std::vector<FloorRun> runs);

// The blanks a forum adds or swaps for a space: Unicode White_Space less
// the line ends (CR, LF, U+0085, U+2028, U+2029), all within the BMP.
bool IsBlank(char16_t c);
std::u16string_view TrimBlanks(std::u16string_view text);
// The same on UTF-8 text.
std::string_view TrimBlanks(std::string_view text);
// UTF-8 trimmed of blanks, each run of blanks within it made one ASCII
// space: what a source or a value is hashed as, however a forum spaced it.
std::string NormalizeBlanks(std::string_view text);

// The lines of a UTF-8 text from `at` on, each ended by CR LF, LF or CR, or,
// with `lfOnly`, by LF alone; the last by the text's end.
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text, std::size_t at = 0, bool lfOnly = false)
      : text_(text), at_(at), lfOnly_(lfOnly) {}

  bool Next(std::string_view& line);
  // Just past the line Next gave last, its end included.
  std::size_t End() const { return at_; }
  // Whether that line had an end.
  bool Ended() const { return ended_; }

 private:
  std::size_t Find(char c, std::size_t& found) const;

  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  std::string_view text_;
  std::size_t at_;
  bool lfOnly_;
  bool ended_ = false;
  std::size_t lf_ = kUnknown;
  std::size_t cr_ = kUnknown;
};

// Any character that common text tools take for the end of a line.
bool HasLineBreak(std::u16string_view text);

}  // namespace floordraw
