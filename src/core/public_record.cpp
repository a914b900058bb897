/*
 * Checks a record by drawing again from what it states. Read splits the text into fields_,
 * Parameters reads six of them, then Announce, PlanPublicDraw and DrawPublic recompute the rest,
 * and each mismatch is added to check_. Unreadable parameters or a refusal end the run early with
 * the differences found so far; a cancelled draw gives no result at all.
 */
#include "public_record.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "utf.h"

namespace floordraw {

namespace {

constexpr std::string_view kVersion = "floordraw-draw-v1";

// The values index kKeys and fields_, and the first three also index the numbers in Parameters, so
// the order must match kKeys and those three must stay in front.
enum Key {
  kFirst,
  kLast,
  kCount,
  kExclude,
  kSource,
  kValue,
  kWinners,
  kReplacements,
  kFingerprint
};
constexpr std::array<std::string_view, 9> kKeys = {"first",   "last",         "count",
                                                   "exclude", "source",       "value",
                                                   "winners", "replacements", "fingerprint"};

// The blanks a forum may add at a line's ends, in UTF-8, and a CR left by "\r\n".
std::string_view Trim(std::string_view line) {
  static constexpr std::array<std::string_view, 6> kBlanks = {" ",        "\t",           "\r",
                                                              "\xC2\xA0", "\xE3\x80\x80", "\f"};
  // Blanks can be mixed, as in a tab after a wide space, so passes repeat until one removes
  // nothing. Each blank is matched as its whole byte sequence.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string_view blank : kBlanks) {
      if (line.starts_with(blank)) {
        line.remove_prefix(blank.size());
        trimmed = true;
      }
      if (line.ends_with(blank)) {
        line.remove_suffix(blank.size());
        trimmed = true;
      }
    }
  }
  return line;
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
  // std::from_chars takes a minus sign but no plus, so a leading plus is dropped here. The number
  // is then read, and Parameters still reports the spelling as not canonical.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Reading must use up the whole text: "12a" stops early and fails, as does a number too large
  // for 32 bits.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::vector<std::int32_t>> ParseList(std::string_view text) {
  std::vector<std::int32_t> floors;
  // An empty value is an empty list, but an empty item is an error: "3, 5" gives {3, 5}, while
  // "3,,5" and "3," give none.
  if (text.empty()) return floors;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::optional<std::int32_t> floor = ParseInt(Trim(text.substr(0, comma)));
    if (!floor) return std::nullopt;
    floors.push_back(*floor);
    if (comma == std::string_view::npos) return floors;
    text.remove_prefix(comma + 1);
  }
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

class Verifier {
 public:
  Verifier(Sha256Function sha256, const StorageLimits& limits, DrawProgress* progress)
      : sha256_(sha256), limits_(limits), progress_(progress) {}

  std::optional<RecordCheck> Verify(std::string_view record) {
    Read(record);
    const std::optional<AnnouncementInput> input = Parameters();
    // The differences already hold each unreadable parameter, so they are the answer; nothing can
    // be drawn.
    if (!input) return std::move(check_);
    auto announced = Announce(*input);
    if (auto* refusal = std::get_if<Refusal>(&announced)) return Refused(std::move(*refusal));
    Announcement& announcement = std::get<Announcement>(announced);
    Compare(kExclude, *fields_[kExclude], ExclusionText(announcement.excluded));
    Compare(kSource, *fields_[kSource], announcement.source);
    const std::string fingerprint = Fingerprint(announcement, sha256_);
    // A missing fingerprint counts as a difference. Only the claim is lowered, so capitals in the
    // record are accepted as long as Fingerprint itself gives lower case.
    if (!fields_[kFingerprint] || Lower(*fields_[kFingerprint]) != fingerprint) {
      Differ(kFingerprint, fingerprint);
    }

    const std::optional<std::vector<std::int32_t>> winners = List(kWinners);
    const std::optional<std::vector<std::int32_t>> replacements = List(kReplacements);
    // A list that is missing or cannot be parsed asks for no replacements; CompareList still
    // reports it below.
    const auto asked = static_cast<std::int32_t>(replacements ? replacements->size() : 0);
    // The announcement is moved away here, so the comparisons and the fingerprint that need it
    // come first.
    auto planned = PlanPublicDraw(std::move(announcement), value_, asked);
    if (auto* refusal = std::get_if<Refusal>(&planned)) return Refused(std::move(*refusal));
    const PublicPlan& plan = std::get<PublicPlan>(planned);
    Compare(kValue, *fields_[kValue], plan.value);
    const std::optional<Winners> drawn = DrawPublic(plan, sha256_, limits_, progress_);
    // Cancelled: the differences gathered so far are dropped, as they would pass for a complete
    // check.
    if (!drawn) return std::nullopt;
    const std::span<const std::int32_t> all(drawn->data(), drawn->size());
    const auto count = static_cast<std::size_t>(plan.announcement.count);
    // One run of floors holds both lists. With a count of 3 and two replacements asked for, items
    // 0 to 2 are the winners and 3 and 4 the replacements.
    CompareList(kWinners, winners, all.first(count));
    CompareList(kReplacements, replacements, all.subspan(count));
    return std::move(check_);
  }

 private:
  void Read(std::string_view record) {
    if (record.starts_with("\xEF\xBB\xBF")) record.remove_prefix(3);
    bool first = true;
    while (!record.empty()) {
      const std::size_t end = record.find('\n');
      const std::string_view line = Trim(record.substr(0, end));
      record.remove_prefix(end == std::string_view::npos ? record.size() : end + 1);
      if (line.empty()) continue;
      if (first) {
        first = false;
        if (line == kVersion) continue;
        // A wrong first line that has a colon is still read as a field, so a record that lost its
        // version line and starts with "first: 1" keeps that parameter and shows one difference,
        // not two.
        check_.differences.push_back({"version", std::string(line), std::string(kVersion)});
        // Not a field either: the difference above covers it.
        if (line.find(':') == std::string_view::npos) continue;
      }
      Field(line);
    }
    // Still true only when no line had any text.
    if (first) check_.differences.push_back({"version", std::nullopt, std::string(kVersion)});
  }

  // A line that is not one of the keys, or repeats one, cannot be read.
  void Field(std::string_view line) {
    // Only the first colon separates, so a value may hold colons of its own.
    const std::size_t colon = line.find(':');
    const std::string_view key = Trim(line.substr(0, colon));
    const std::string_view value =
        colon == std::string_view::npos ? line : Trim(line.substr(colon + 1));
    const auto known = std::find(kKeys.begin(), kKeys.end(), key);
    // The end test must precede the index into fields_. On a repeated key the first value stays in
    // use and the later line is reported.
    if (colon == std::string_view::npos || known == kKeys.end() ||
        fields_[static_cast<std::size_t>(known - kKeys.begin())]) {
      check_.differences.push_back({std::string(key), std::string(value), std::nullopt});
      return;
    }
    fields_[static_cast<std::size_t>(known - kKeys.begin())] = value;
  }

  std::optional<AnnouncementInput> Parameters() {
    // A flag instead of an early return, so one run reports each parameter that cannot be read.
    bool readable = true;
    std::array<std::int32_t, 3> numbers{};
    for (const Key key : {kFirst, kLast, kCount}) {
      const std::optional<std::int32_t> number =
          fields_[key] ? ParseInt(*fields_[key]) : std::nullopt;
      if (number) {
        numbers[key] = *number;
        std::string canonical;
        // Room for the longest 32-bit number, "-2147483648", which takes 11 characters; the second
        // resize cuts to what was written.
        canonical.resize(12);
        canonical.resize(static_cast<std::size_t>(
            std::to_chars(canonical.data(), canonical.data() + canonical.size(), *number).ptr -
            canonical.data()));
        // "007" reads as 7, so the check goes on with 7 and reports that the line should hold "7".
        Compare(key, *fields_[key], canonical);
      } else {
        Unreadable(key);
        readable = false;
      }
    }
    for (const Key key : {kExclude, kSource, kValue}) {
      if (!fields_[key]) {
        Unreadable(key);
        readable = false;
      }
    }
    if (!readable) return std::nullopt;
    exclude_ = FromUtf8(*fields_[kExclude]);
    source_ = FromUtf8(*fields_[kSource]);
    value_ = FromUtf8(*fields_[kValue]);
    return AnnouncementInput{numbers[kFirst], numbers[kLast], numbers[kCount], exclude_, source_};
  }

  std::optional<std::vector<std::int32_t>> List(Key key) {
    return fields_[key] ? ParseList(*fields_[key]) : std::nullopt;
  }

  void CompareList(Key key, const std::optional<std::vector<std::int32_t>>& claimed,
                   std::span<const std::int32_t> recomputed) {
    // The four-iterator std::equal also compares lengths, so a list that is merely cut short
    // differs. Order counts too.
    if (!claimed ||
        !std::equal(claimed->begin(), claimed->end(), recomputed.begin(), recomputed.end())) {
      Differ(key, FloorListText(recomputed));
    }
  }

  void Compare(Key key, std::string_view claimed, const std::string& recomputed) {
    if (claimed != recomputed) Differ(key, recomputed);
  }

  void Differ(Key key, std::string recomputed) {
    // Claimed gives the record's own text, not the parsed or lowered form, so the reader sees what
    // was written.
    check_.differences.push_back({std::string(kKeys[key]), Claimed(key), std::move(recomputed)});
  }

  void Unreadable(Key key) {
    check_.differences.push_back({std::string(kKeys[key]), Claimed(key), std::nullopt});
  }

  std::optional<std::string> Claimed(Key key) const {
    if (!fields_[key]) return std::nullopt;
    return std::string(*fields_[key]);
  }

  // Keeps the differences found before the refusal. check_ is moved out here and in Verify, so a
  // Verifier serves one record.
  RecordCheck Refused(Refusal refusal) {
    check_.refusal = std::move(refusal);
    return std::move(check_);
  }

  Sha256Function sha256_;
  const StorageLimits& limits_;
  DrawProgress* progress_;
  // Views into the caller's record, which must stay alive and unchanged until Verify returns. An
  // empty optional means the line was not there, an empty view that it had no value.
  std::array<std::optional<std::string_view>, kKeys.size()> fields_;
  std::u16string exclude_, source_, value_;
  RecordCheck check_;
};

}  // namespace

std::optional<RecordCheck> VerifyRecord(std::string_view record, Sha256Function sha256,
                                        const StorageLimits& limits, DrawProgress* progress) {
  return Verifier(sha256, limits, progress).Verify(record);
}

}  // namespace floordraw
