/*
 * Checks a host's parameters, derives winners from them and a public value, and writes the texts
 * that let others repeat it. Announce yields an Announcement, PlanPublicDraw adds the value and
 * replacements, and DrawPublic or RedrawPublic draws from that plan. The seed is the hash of the
 * announcement and value lines; PublicWords expands it into words, DrawByRejection picks indices
 * with them, and EligibleFloors maps these to floors. RecordText opens with the very bytes that
 * were hashed, so a change to their spelling or order changes every fingerprint and draw.
 */
#include "core/public/public_draw.h"

#include <algorithm>

#include "core/draw/random.h"
#include "core/public/characters.h"
#include "core/public/drand_round.h"
#include "core/public/record_keys.h"
#include "core/text/digits.h"
#include "core/text/errors.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

// The longest floor in a list, "-2147483648, ".
constexpr std::size_t kListBytesPerFloor = 13;

// Only a view: the text must outlive the hash call. A temporary string passed here lasts until the
// full expression ends, which is long enough.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void AppendList(std::string& out, std::span<const std::int32_t> floors) {
  for (std::size_t i = 0; i < floors.size(); ++i) {
    if (i > 0) out += ", ";
    AppendInt(out, floors[i]);
  }
}

void AppendListLine(std::string& out, RecordKey key, std::span<const std::int32_t> floors) {
  AppendKey(out, key, !floors.empty());
  AppendList(out, floors);
  out += '\n';
}

// What ends an announcement as published and a record alike.
void AppendFingerprintLine(std::string& out, const Announcement& announcement,
                           Sha256Function sha256) {
  AppendKeyLine(out, RecordKey::Fingerprint, Fingerprint(announcement, sha256));
}

// Shifting the bytes in gives the same word on any machine, whatever its own byte order.
std::uint64_t ReadBigEndian(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word = word << 8 | bytes[i];
  return word;
}

// The words of the blocks, as bounded candidates for the ordinary draw to
// take or skip: it asks for one per candidate, in order, as the procedure does.
class PublicWords final : public RandomSource {
 public:
  PublicWords(const Sha256Digest& seed, Sha256Function sha256) : sha256_(sha256) {
    std::copy(seed.begin(), seed.end(), message_.begin());
  }

  std::uint32_t Below(std::uint64_t n) override {
    // The limit depends on n alone, so it is worked out again only when n changes. n must not be
    // 0.
    if (n != n_) {
      n_ = n;
      // 2^64 mod n; the words from 2^64 minus it up would favour low indices.
      const std::uint64_t excess = (0 - n) % n;
      // For n = 10, 2^64 mod 10 is 6, so the largest word taken is 2^64 - 7 and the six above it
      // are skipped. That leaves each remainder equally many words.
      limit_ = excess == 0 ? UINT64_MAX : 0 - excess - 1;
    }
    // Skipped words are used up, not put back; a verifier has to consume the same ones to stay in
    // step.
    std::uint64_t word = Next();
    while (word > limit_) word = Next();
    return static_cast<std::uint32_t>(word % n);
  }

 private:
  // Hands out the four words of a block in turn and hashes the next block only when they are
  // spent. The counter is written before it is raised, so the first block is number 0.
  std::uint64_t Next() {
    if (used_ == 4) {
      for (int i = 0; i < 8; ++i) {
        message_[32 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(block_ >> (56 - 8 * i));
      }
      ++block_;
      const Sha256Digest digest = sha256_(message_);
      for (std::size_t i = 0; i < 4; ++i) words_[i] = ReadBigEndian(digest.data() + 8 * i);
      used_ = 0;
    }
    return words_[used_++];
  }

  Sha256Function sha256_;
  // The seed in bytes 0 to 31, then the block number in 32 to 39; only the latter changes.
  std::array<std::uint8_t, 40> message_{};
  std::uint64_t block_ = 0;
  std::array<std::uint64_t, 4> words_{};
  // Starts as if a block were spent, so the first call hashes one.
  std::size_t used_ = 4;
  // The n that limit_ was computed for; 0 until the first call.
  std::uint64_t n_ = 0;
  std::uint64_t limit_ = 0;  // the largest word taken
};

// Index among the eligible floors to the floor, by a binary search over the
// runs, so the exclusions cost no words.
class EligibleFloors {
 public:
  // Needs runs ascending and apart. With first 1 and runs 3-4 and 7-7, before_ is {2, 4} and
  // skippedThrough_ is {2, 3}.
  explicit EligibleFloors(const Announcement& announcement) : first_(announcement.first) {
    std::int64_t skipped = 0;
    for (const FloorRun& run : announcement.excluded) {
      before_.push_back(run.low - first_ - skipped);
      skipped += std::int64_t{run.high} - run.low + 1;
      skippedThrough_.push_back(skipped);
    }
  }

  // Counts the runs with no more than `index` eligible floors below them and adds the floors they
  // exclude. In the example above, index 1 gives floor 2, index 2 gives 1 + 2 + 2 = 5, and index 4
  // gives 1 + 4 + 3 = 8.
  std::int32_t operator[](std::uint32_t index) const {
    const auto runs =
        std::upper_bound(before_.begin(), before_.end(), std::int64_t{index}) - before_.begin();
    const std::int64_t skipped =
        runs == 0 ? 0 : skippedThrough_[static_cast<std::size_t>(runs - 1)];
    return static_cast<std::int32_t>(first_ + index + skipped);
  }

 private:
  std::int64_t first_;
  std::vector<std::int64_t> before_;          // eligible floors below each run
  std::vector<std::int64_t> skippedThrough_;  // excluded floors up to each run's end
};

// Plans a draw of bare indices from 0 over the eligible floors. The sum is made in 64 bits, so the
// test sees the true total before it is narrowed.
DrawPlan IndexPlan(const PublicPlan& plan) {
  const std::int64_t drawn = std::int64_t{plan.announcement.count} + plan.replacements;
  // Two billion floors and their text are beyond any machine this runs on.
  if (drawn > INT32_MAX) throw EOutOfMemory();
  return {0, plan.announcement.eligible, static_cast<std::int32_t>(drawn)};
}

// Takes every drawn floor at its longest spelling, so 100 floors count as 1300 bytes however short
// they are.
std::uint64_t RecordBytes(const PublicPlan& plan) {
  const auto drawn = static_cast<std::uint64_t>(plan.announcement.count) +
                     static_cast<std::uint64_t>(plan.replacements);
  return AnnouncementText(plan.announcement).size() + plan.value.size() + 128 +
         drawn * kListBytesPerFloor;
}

// Hashed for the seed by Derive and reused as the opening of RecordText, which keeps the two
// identical.
std::string SeedMessage(const PublicPlan& plan) {
  std::string message = AnnouncementText(plan.announcement);
  AppendKeyLine(message, RecordKey::Value, plan.value);
  return message;
}

// The derivation itself, its storage already checked.
std::optional<Winners> Derive(const PublicPlan& plan, Sha256Function sha256,
                              DrawProgress* progress) {
  PublicWords words(sha256(Bytes(SeedMessage(plan))), sha256);
  std::optional<Winners> drawn = DrawByRejection(IndexPlan(plan), words, progress);
  if (!drawn) return std::nullopt;
  // With first at 0 and nothing excluded, an index already is its floor. Otherwise each is
  // replaced in place; the mapping is strictly increasing, so distinct indices give distinct
  // floors and draw order is kept.
  if (!plan.announcement.excluded.empty() || plan.announcement.first != 0) {
    const EligibleFloors floors(plan.announcement);
    for (std::int32_t& floor : *drawn) floor = floors[static_cast<std::uint32_t>(floor)];
  }
  return drawn;
}

}  // namespace

std::variant<Refusal, Announcement> Announce(const AnnouncementInput& input) {
  if (input.first > input.last) {
    return Refusal{std::u16string(texts::kPublicRangeRefusal), PublicField::First};
  }
  if (input.count < 1) {
    return Refusal{std::u16string(texts::kPublicCountRefusal), PublicField::Count};
  }
  // Comes after the range test because exclusions are read against first and last.
  auto excluded = ParseExclusions(input.exclude, input.first, input.last);
  if (auto* refusal = std::get_if<Refusal>(&excluded)) return std::move(*refusal);
  const std::u16string_view source = TrimBlanks(input.source);
  if (source.empty()) return Refusal{std::u16string(texts::kSourceEmpty), PublicField::Source};
  if (HasLineBreak(source)) {
    return Refusal{std::u16string(texts::kSourceLineBreak), PublicField::Source};
  }
  Announcement announcement{input.first,
                            input.last,
                            input.count,
                            std::get<std::vector<FloorRun>>(std::move(excluded)),
                            NormalizeBlanks(ToUtf8(source)),
                            0};
  // Tests the normalized source, since that is the text published and hashed.
  if (const auto hidden = FirstHiddenCharacter(announcement.source)) {
    return Refusal{texts::SourceCharacterRefusal(FromUtf8(CodePointName(*hidden))),
                   PublicField::Source, Uncheckable{Uncheckable::Kind::SourceCharacter, *hidden}};
  }
  // Widened first: the full 32-bit range holds 4294967296 floors, too many for 32 bits.
  announcement.eligible = static_cast<std::uint64_t>(std::int64_t{input.last} - input.first) + 1;
  for (const FloorRun& run : announcement.excluded) {
    // Correct only because the runs lie inside the range and do not overlap; otherwise floors
    // would be subtracted twice.
    announcement.eligible -= static_cast<std::uint64_t>(std::int64_t{run.high} - run.low) + 1;
  }
  // As count is at least 1, this also refuses a range excluded entirely, so no accepted
  // announcement draws with n = 0.
  if (static_cast<std::uint64_t>(input.count) > announcement.eligible) {
    return Refusal{texts::EligibleCountRefusal(announcement.eligible), PublicField::Count};
  }
  return announcement;
}

bool NamesNoDrandRound(const Announcement& announcement) {
  return MentionsDrand(announcement.source) && !QuicknetRoundNamed(announcement.source);
}

std::string AnnouncementText(const Announcement& announcement) {
  std::string text(kRecordHeader);
  text += '\n';
  std::string number;
  // Clears the shared buffer each time, because AppendInt adds to what is there.
  const auto numberLine = [&](RecordKey key, std::int32_t value) {
    number.clear();
    AppendInt(number, value);
    AppendKeyLine(text, key, number);
  };
  numberLine(RecordKey::First, announcement.first);
  numberLine(RecordKey::Last, announcement.last);
  numberLine(RecordKey::Count, announcement.count);
  AppendKeyLine(text, RecordKey::Exclude, ExclusionText(announcement.excluded));
  AppendKeyLine(text, RecordKey::Source, announcement.source);
  return text;
}

std::string HexDigest(const Sha256Digest& digest) {
  std::string hex;
  for (const std::uint8_t byte : digest) AppendHex(hex, byte);
  return hex;
}

// Covers the announcement but not the value, so it can be published before the value is known.
std::string Fingerprint(const Announcement& announcement, Sha256Function sha256) {
  return HexDigest(sha256(Bytes(AnnouncementText(announcement))));
}

std::string FingerprintedAnnouncement(const Announcement& announcement, Sha256Function sha256) {
  std::string text = AnnouncementText(announcement);
  AppendFingerprintLine(text, announcement, sha256);
  return text;
}

// Relies on `eligible` as Announce computed it and does not count again.
std::variant<Refusal, PublicPlan> PlanPublicDraw(Announcement announcement,
                                                 std::u16string_view value,
                                                 std::int32_t replacements) {
  value = TrimBlanks(value);
  if (value.empty()) return Refusal{std::u16string(texts::kValueEmpty), PublicField::Value};
  if (HasLineBreak(value)) {
    return Refusal{std::u16string(texts::kValueLineBreak), PublicField::Value};
  }
  std::string normalized = NormalizeBlanks(ToUtf8(value));
  if (const auto other = FirstNonAsciiCharacter(normalized)) {
    return Refusal{texts::ValueCharacterRefusal(FromUtf8(CodePointName(*other))),
                   PublicField::Value, Uncheckable{Uncheckable::Kind::ValueCharacter, *other}};
  }
  // A value the page cannot hold against the round would leave the host
  // spellings to choose from once the round is out.
  const auto round = QuicknetRoundNamed(announcement.source);
  if (round && !HoldsQuicknetRandomness(normalized)) {
    return Refusal{texts::RoundRandomnessRefusal(*round), PublicField::Value,
                   Uncheckable{Uncheckable::Kind::NotRandomness, 0, *round}};
  }
  if (replacements < 0) {
    return Refusal{std::u16string(texts::kReplacementsNegative), PublicField::Replacements};
  }
  // Both numbers are known not to be negative here, so the casts keep their values and the 64-bit
  // sum cannot wrap.
  if (static_cast<std::uint64_t>(announcement.count) + static_cast<std::uint64_t>(replacements) >
      announcement.eligible) {
    return Refusal{texts::EligibleReplacementsRefusal(announcement.eligible),
                   PublicField::Replacements};
  }
  return PublicPlan{std::move(announcement), std::move(normalized), replacements};
}

std::uint64_t PublicDrawBytes(const PublicPlan& plan) {
  return DrawByRejectionBytes(IndexPlan(plan)) + RecordBytes(plan);
}

void CheckPublicStorage(const PublicPlan& plan, const StorageLimits& limits) {
  StorageLimits left = limits;
  const std::uint64_t record = RecordBytes(plan);
  // Stops at 0 where a plain subtraction would wrap to a huge number and let the draw pass.
  left.availableBytes = limits.availableBytes > record ? limits.availableBytes - record : 0;
  const DrawPlan index = IndexPlan(plan);
  CheckStorage(index, left, DrawByRejectionBytes(index));
}

std::optional<Winners> DrawPublic(const PublicPlan& plan, Sha256Function sha256,
                                  const StorageLimits& limits, DrawProgress* progress) {
  CheckPublicStorage(plan, limits);
  return Derive(plan, sha256, progress);
}

std::optional<Winners> RedrawPublic(const PublicPlan& plan, Sha256Function sha256,
                                    const StorageLimits& limits, DrawProgress* progress) {
  const DrawPlan index = IndexPlan(plan);
  // The limits go in whole, with no record's bytes taken off first, so a draw DrawPublic refuses
  // for memory may still be verified.
  CheckStorage(index, limits, DrawByRejectionBytes(index));
  return Derive(plan, sha256, progress);
}
std::string FloorListText(std::span<const std::int32_t> floors) {
  std::string text;
  AppendList(text, floors);
  return text;
}

std::string RecordText(const PublicPlan& plan, std::span<const std::int32_t> drawn,
                       Sha256Function sha256) {
  // Splits by position: with count 3 and five floors drawn, the first three are winners and the
  // other two replacements. The minimum keeps both spans in bounds if fewer were drawn.
  const auto winners = std::min(drawn.size(), static_cast<std::size_t>(plan.announcement.count));
  std::string text = SeedMessage(plan);
  text.reserve(text.size() + drawn.size() * kListBytesPerFloor + 128);
  AppendListLine(text, RecordKey::WinnerList, drawn.first(winners));
  AppendListLine(text, RecordKey::ReplacementList, drawn.subspan(winners));
  AppendFingerprintLine(text, plan.announcement, sha256);
  return text;
}

}  // namespace floordraw
