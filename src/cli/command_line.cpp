/*
 * Turns an argument list into one of four jobs on a public draw (announce, draw, verify, link) and
 * an exit code. Run picks the command. Announce and draw parse their options into a map and build
 * an Announcement from it, while verify and link load a record into one block and judge it with
 * VerifyRecord. Results go to the output stream, notes and failures to the error stream. Bad
 * arguments and refusals travel as a thrown UsageError that Run catches, but an unreadable record
 * is reported by the command itself. RunCommandLine flushes the output last and can still turn
 * success into failure.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "core/public/characters.h"
#include "core/public/drand_round.h"
#include "core/public/public_record.h"
#include "core/public/record_link.h"
#include "core/public/report_texts.h"
#include "core/text/convert.h"
#include "core/text/errors.h"
#include "core/text/json.h"
#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

// Kept by hand: the option names, formats and exit codes here repeat those in ReadOptions'
// callers, RunDraw and RunVerify, so a change there needs one here.
constexpr std::string_view kUsage =
    "Usage:\n"
    "  floordraw                 open the window\n"
    "  floordraw public          open the public draw window\n"
    "  floordraw announce --first F --last L --count K [--exclude TEXT] --source TEXT\n"
    "  floordraw draw --first F --last L --count K [--exclude TEXT] --source TEXT\n"
    "                 --value TEXT [--replacements N] [--format record|lines|csv|json|link]\n"
    "  floordraw verify [FILE|-]\n"
    "  floordraw link [FILE|-]\n"
    "  floordraw --help | --version\n"
    "\n"
    "announce  prints the announcement of a public draw and its fingerprint, to publish\n"
    "          before the thread closes\n"
    "draw      prints the draw's record once the public value is out; --format link\n"
    "          prints its link to the verification page instead\n"
    "verify    checks a record: exit 0 verified, 1 fields differ, 2 unreadable\n"
    "link      prints a saved record's link to the verification page, which shows the\n"
    "          verdict when opened: exit 0 verified, 1 fields differ (the link printed\n"
    "          all the same), 2 unreadable or over 8 KiB (no link)\n"
    "See floordraw(1).\n";

// Bad usage, or parameters refused: the message goes to standard error with
// the exit code 2, with a pointer to the usage for the first.
struct UsageError {
  std::string message;
  // Left false by the throws that give only a message, which makes Run add the hint to try --help.
  bool refused = false;
};

using Options = std::map<std::string, std::string, std::less<>>;

// Accepts both "--name=value" and "--name value" and checks each name against `known`, the
// command's own list. Whether an option may be absent is not decided here but by Required and
// Optional.
Options ReadOptions(std::span<const std::string_view> args,
                    std::initializer_list<std::string_view> known) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!arg.starts_with("--")) throw UsageError{"unexpected argument: " + std::string(arg)};
    std::string_view name = arg.substr(2);
    std::optional<std::string_view> value;
    // Split at the first '=' only, so "--source=a=b" gives the name "source" and the value "a=b".
    // "--exclude=" gives an empty value, which still counts as given.
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      throw UsageError{"unknown option: --" + std::string(name)};
    }
    // The next argument is taken whatever it looks like, so "--first -3" reads as -3 and even a
    // value starting with "--" is accepted. The increment steps over it, or the loop would take it
    // for an option.
    if (!value) {
      if (i + 1 == args.size()) throw UsageError{"--" + std::string(name) + " needs a value"};
      value = args[++i];
    }
    // emplace leaves an existing entry alone and reports false, which is how a repeat is noticed
    // whichever of the two spellings was used.
    if (!options.emplace(std::string(name), std::string(*value)).second) {
      throw UsageError{"--" + std::string(name) + " given twice"};
    }
  }
  return options;
}

// The reference points into `options`, which must outlive it. An option given with an empty value
// passes; only a missing one is refused.
const std::string& Required(const Options& options, std::string_view name) {
  const auto found = options.find(name);
  if (found == options.end()) throw UsageError{"--" + std::string(name) + " is required"};
  return found->second;
}

// Returns a copy, since the fallback is a local that ends with the call.
std::string Optional(const Options& options, std::string_view name, std::string fallback = {}) {
  const auto found = options.find(name);
  return found == options.end() ? fallback : found->second;
}

// A plain decimal, as the announcement writes it: the options are what it
// is made from.
std::int32_t Number(std::string_view name, const std::string& text) {
  // No value comes back for text ReadInt32 does not accept, and the message then quotes the text
  // as typed.
  const std::optional<std::int32_t> value = ReadInt32(text, IntSpelling::Plain);
  if (!value) {
    throw UsageError{"--" + std::string(name) +
                     " takes a whole number from -2147483648 to "
                     "2147483647, not \"" +
                     text + "\""};
  }
  return *value;
}

// Arguments arrive as raw bytes, so they are checked before conversion and the message can name
// the option at fault.
std::u16string Text(std::string_view name, const std::string& text) {
  if (!IsUtf8(text)) throw UsageError{"--" + std::string(name) + " is not UTF-8 text"};
  return FromUtf8(text);
}

// Declared early because Refuse words its messages with it, while the definition sits with the
// record code below.
std::string Explanation(const RecordUnreadable& u);

// Refused parameters: the core's own message; a source or value the
// audience could not check in the words verify gives a record holding it.
[[noreturn]] void Refuse(const Refusal& refusal) {
  // Only an uncheckable source or value has its own wording; every other refusal falls through to
  // the core's message at the end.
  if (const auto& u = refusal.uncheckable) {
    if (u->kind == Uncheckable::Kind::NotRandomness) {
      throw UsageError{"the source names drand quicknet round " + std::to_string(u->round) +
                           "; --value must hold its randomness as drand writes it (64 "
                           "lower-case hex digits)",
                       true};
    }
    // With NotRandomness handled above, whatever is not SourceCharacter is worded as a fault of
    // the value. A new kind would need its own case here.
    const RecordProblem problem = u->kind == Uncheckable::Kind::SourceCharacter
                                      ? RecordProblem::SourceCharacter
                                      : RecordProblem::ValueCharacter;
    // Explanation starts these two sentences with the bare words "source holds" or "value holds",
    // so the dashes in front turn them into the option's name. Rewording those cases changes this
    // message too.
    throw UsageError{"--" + Explanation({.problem = problem, .item = CodePointName(u->character)}),
                     true};
  }
  throw UsageError{ToUtf8(refusal.message), true};
}

[[noreturn]] void RefuseTooLargeForLink() {
  throw UsageError{ToUtf8(texts::kRecordTooLargeForLink), true};
}

// Shared by announce and draw, so the same options give the same announcement in both. The text
// options are read before the numbers: with nothing given, the complaint is about --source, not
// --first.
Announcement AnnouncementFrom(const Options& options) {
  const std::u16string exclude = Text("exclude", Optional(options, "exclude"));
  const std::u16string source = Text("source", Required(options, "source"));
  const auto announced = Announce({.first = Number("first", Required(options, "first")),
                                   .last = Number("last", Required(options, "last")),
                                   .count = Number("count", Required(options, "count")),
                                   .exclude = exclude,
                                   .source = source});
  // Refuse does not return, so the get below is reached only when an Announcement is held.
  if (const auto* refusal = std::get_if<Refusal>(&announced)) Refuse(*refusal);
  return std::get<Announcement>(announced);
}

int RunAnnounce(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                const CommandLineServices& services) {
  const Options options = ReadOptions(args, {"first", "last", "count", "exclude", "source"});
  const Announcement announcement = AnnouncementFrom(options);
  out << FingerprintedAnnouncement(announcement, services.sha256);
  // The note goes to the error stream and leaves the exit code at 0, so redirected output holds
  // the announcement alone.
  if (NamesNoDrandRound(announcement)) {
    err << "floordraw: note: the source mentions drand but names no single quicknet round "
           "(write \"drand quicknet round N\", N without separators); the verification page "
           "will not check a round\n";
  }
  return 0;
}

// Only adds the brackets; the result is a JSON array as long as FloorListText puts commas between
// plain decimals.
std::string JsonNumbers(std::span<const std::int32_t> floors) {
  return '[' + FloorListText(floors) + ']';
}

// Expects a format RunDraw has already checked: the last branch writes JSON for any name not
// matched before it. A format added to that check but not here would come out as JSON.
void WriteDraw(std::ostream& out, std::string_view format, const PublicPlan& plan,
               const Winners& drawn, const CommandLineServices& services) {
  const std::span<const std::int32_t> all(drawn.data(), drawn.size());
  // The draw holds the winners first and the replacements after them. With a count of 3 and 2
  // replacements, five floors are split into the first three and the last two. The draw must hold
  // at least `count` floors, as first() does not check.
  const auto winners = all.first(static_cast<std::size_t>(plan.announcement.count));
  const auto replacements = all.subspan(winners.size());
  if (format == "record") {
    out << RecordText(plan, all, services.sha256);
  } else if (format == "link") {
    // The link is made from the same text the record format prints. It is built before anything is
    // written, so a refusal leaves the output empty.
    const std::optional<std::string> link = RecordLink(RecordText(plan, all, services.sha256));
    if (!link) RefuseTooLargeForLink();
    out << *link << '\n';
  } else if (format == "lines") {
    // Winners only; replacements are shown by the other formats.
    for (const std::int32_t floor : winners) out << floor << '\n';
  } else if (format == "csv") {
    out << "role,position,floor\n";
    for (std::size_t i = 0; i < winners.size(); ++i)
      out << "winner," << i + 1 << ',' << winners[i] << '\n';
    // Positions start again at 1 for replacements; the role column tells the two apart.
    for (std::size_t i = 0; i < replacements.size(); ++i) {
      out << "replacement," << i + 1 << ',' << replacements[i] << '\n';
    }
  } else {
    const Announcement& a = plan.announcement;
    // The exclusions are written from the parsed `excluded`, not from the text typed on the
    // command line. Texts go through JsonString for quoting, while the numbers are streamed bare.
    out << "{\n  \"format\": \"" << kRecordHeader << "\",\n"
        << "  \"first\": " << a.first << ",\n  \"last\": " << a.last
        << ",\n  \"count\": " << a.count
        << ",\n  \"exclude\": " << JsonString(ExclusionText(a.excluded))
        << ",\n  \"source\": " << JsonString(a.source)
        << ",\n  \"value\": " << JsonString(plan.value)
        << ",\n  \"winners\": " << JsonNumbers(winners)
        << ",\n  \"replacements\": " << JsonNumbers(replacements)
        << ",\n  \"fingerprint\": " << JsonString(Fingerprint(a, services.sha256)) << "\n}\n";
  }
}

int RunDraw(std::span<const std::string_view> args, std::ostream& out,
            const CommandLineServices& services) {
  const Options options = ReadOptions(
      args, {"first", "last", "count", "exclude", "source", "value", "replacements", "format"});
  const std::string format = Optional(options, "format", "record");
  // Checked before the parameters are parsed, so a mistyped format is reported without making a
  // draw, and WriteDraw can treat what is left as JSON.
  if (format != "record" && format != "lines" && format != "csv" && format != "json" &&
      format != "link") {
    throw UsageError{"--format is record, lines, csv, json or link, not \"" + format + "\""};
  }
  Announcement announcement = AnnouncementFrom(options);
  const std::u16string value = Text("value", Required(options, "value"));
  // Leaving out --replacements is the same as giving 0, and the default runs through the same
  // number parser. The announcement is moved into the plan, so `announcement` must not be read
  // after this.
  const auto planned =
      PlanPublicDraw(std::move(announcement), value,
                     Number("replacements", Optional(options, "replacements", "0")));
  if (const auto* refusal = std::get_if<Refusal>(&planned)) Refuse(*refusal);
  const PublicPlan& plan = std::get<PublicPlan>(planned);
  const auto drawn = DrawPublic(plan, services.sha256, services.limits);
  WriteDraw(out, format, plan, *drawn, services);
  return 0;
}

void PrintDifference(std::ostream& out, const RecordDifference& d) {
  out << "different " << KeyName(d.key) << "\n  claimed:    " << PrintedClaim(d)
      << "\n  recomputed: " << PrintedRecomputation(d) << '\n';
}

// When the round the source names came, for the audience to hold against the
// thread's closing time.
void PrintRound(std::ostream& out, std::uint64_t round) {
  const std::int64_t time = QuicknetRoundTime(round);
  out << "drand quicknet round " << round << ": produced " << ToUtf8(UtcTimeText(time)) << " UTC, "
      << ToUtf8(BeijingTimeText(time)) << " Beijing time\n";
}

// Appended piece by piece: GCC 12 at -O3 on i686 takes `"\"" + std::string`
// for an overlapping copy of two gigabytes (-Wrestrict).
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

// Why a record cannot be read, in a line of English.
std::string Explanation(const RecordUnreadable& u) {
  const std::string key(KeyName(u.key));
  // There is no default, so a compiler that warns about unhandled enumerators can point at a new
  // RecordProblem; a value without a case would give an empty explanation. Each case reads only
  // the members of `u` its sentence needs, and whoever fills `u` must set those.
  switch (u.problem) {
    case RecordProblem::TooLarge:
      return "the record is larger than 256 MiB";
    case RecordProblem::NotUtf8:
      return "the record is not UTF-8 text";
    case RecordProblem::NoHeader:
      return "no floordraw-draw-v1 line";
    case RecordProblem::TwoHeaders:
      return "a second floordraw-draw-v1 line; verify one record at a time";
    case RecordProblem::EndsEarly:
      return "the record ends before its " + key + " line";
    case RecordProblem::ExpectedKey:
      return "expected the " + key + " line, starting \"" + key + ":\"";
    case RecordProblem::BadNumber:
      // One problem with three wordings: an exclusion may also be a range, the two lists name the
      // item at fault, and any other key has a single value to quote.
      if (u.key == RecordKey::Exclude) {
        return "exclude item " + Quoted(u.item) +
               " is not a floor or a range a..b as a record writes it";
      }
      if (u.key == RecordKey::WinnerList || u.key == RecordKey::ReplacementList) {
        return key + " item " + Quoted(u.item) + " is not a number as a record writes it";
      }
      return key + " " + Quoted(u.item) + " is not a number as a record writes it";
    case RecordProblem::EmptyItem:
      return key + " has an empty item";
    case RecordProblem::CountBelowOne:
      return "count is below 1";
    case RecordProblem::ExcludeNotCanonical:
      return "exclude is not as an announcement writes it, " + Quoted(ShownItem(u.canonical));
    case RecordProblem::EmptySource:
      return "the source is empty";
    case RecordProblem::SourceCharacter:
      return "source holds " + u.item +
             ", a character the audience cannot see or reads another way";
    case RecordProblem::EmptyValue:
      return "the value is empty";
    case RecordProblem::ValueCharacter:
      return "value holds " + u.item + "; a value is printable ASCII words apart by single spaces";
    case RecordProblem::BadFingerprint:
      return "the fingerprint is not 64 hex digits";
    case RecordProblem::FirstAboveLast:
      return "first is above last";
    case RecordProblem::ExcludeOutside:
      return "excluded floors " + Quoted(u.item) + " are not between first and last";
    case RecordProblem::CountAboveEligible:
      // For 12 asked and 10 eligible this reads "count 12 is above the 10 eligible floors". In the
      // next case `asked` stands for count and replacements together.
      return "count " + std::to_string(u.asked) + " is above the " + std::to_string(u.eligible) +
             " eligible floors";
    case RecordProblem::ReplacementsAboveEligible:
      return "count and replacements, " + std::to_string(u.asked) + ", are above the " +
             std::to_string(u.eligible) + " eligible floors";
  }
  return {};
}

// A record's bytes, read whole up to one byte past the largest record; none
// when the stream tells a larger size, which is refused unread.
struct FreeBytes {
  // The block comes from realloc, so it has to go back through free; the default delete would be
  // undefined behaviour.
  void operator()(char* p) const { std::free(p); }
};

struct RecordBytes {
  std::unique_ptr<char, FreeBytes> data;
  std::size_t size = 0;
  // Set only when the stream told its size and nothing was read. A pipe that overruns comes back
  // with this false and a size one above the limit, so the size needs testing as well.
  bool tooLarge = false;
};

// Larger by realloc, which moves a large block's pages rather than copying
// and touching them again.
void Reserve(RecordBytes& bytes, std::size_t capacity) {
  // On failure realloc leaves the old block valid and still owned by `bytes`, which frees it as
  // the exception passes. On success the old pointer is dead, so it is released rather than reset,
  // which would free it a second time.
  char* const larger = static_cast<char*>(std::realloc(bytes.data.get(), capacity));
  if (!larger) throw std::bad_alloc();
  static_cast<void>(bytes.data.release());
  bytes.data.reset(larger);
}

// Reads from the stream's current position to its end. Reading stops at limit + 1 bytes, enough to
// tell an oversized record from one exactly at the limit without taking in the rest.
RecordBytes ReadRecord(std::istream& in, const std::string& name, std::uint64_t limit) {
  const auto most = static_cast<std::size_t>(limit + 1);
  // A file's size read where the stream can tell it, so the bytes go to one
  // block of that size; a pipe's block doubles as it fills.
  std::size_t capacity = std::min(most, std::size_t{1} << 20);
  // Seeking to the end and back measures what is left. A pipe fails one of these steps and keeps
  // the first guess, at most 1 MiB.
  if (const auto at = in.tellg(); at != -1 && in.seekg(0, std::ios::end)) {
    const auto left = static_cast<std::uint64_t>(in.tellg() - at);
    if (left > limit) return {nullptr, 0, true};
    in.seekg(at);
    // The spare byte lets a single read reach the end: for 10 bytes left, 11 are asked for, 10
    // arrive, and the stream's end stops the loop without growing the block. It also keeps an
    // empty file from asking realloc for zero bytes.
    capacity = static_cast<std::size_t>(left) + 1;
  }
  // A failed seek leaves the fail bit set, which would stop the loop before its first read. Only a
  // real I/O error is kept.
  in.clear(in.rdstate() & std::ios::badbit);
  RecordBytes bytes;
  Reserve(bytes, capacity);
  while (bytes.size < most && in) {
    // A full block with the stream still good means more may follow. The doubling stops at `most`,
    // and the loop condition ends before a block of that size could need to grow.
    if (bytes.size == capacity) {
      capacity = std::min(most, capacity * 2);
      Reserve(bytes, capacity);
    }
    in.read(bytes.data.get() + bytes.size, static_cast<std::streamsize>(capacity - bytes.size));
    // A short read sets the fail bit but still delivers bytes, so the count is added before the
    // loop tests the stream.
    bytes.size += static_cast<std::size_t>(in.gcount());
  }
  // Reaching the end also sets the fail bit, so only the bad bit is taken as a read error.
  if (in.bad()) throw UsageError{"cannot read " + name, true};
  return bytes;
}

// The record a command names, FILE or "-" for standard input (the default),
// read up to one byte past `limit`.
RecordBytes ReadRecordArgument(std::span<const std::string_view> args, std::string_view command,
                               std::istream& in, std::uint64_t limit) {
  // Options are not parsed for these commands: an argument such as "--x" is taken as a file name.
  if (args.size() > 1) throw UsageError{std::string(command) + " takes one record"};
  const std::string path = args.empty() ? "-" : std::string(args[0]);
  if (path == "-") return ReadRecord(in, "standard input", limit);
  // Binary mode keeps line ends as they are stored, so the bytes read match the size the stream
  // tells.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw UsageError{"cannot open " + path, true};
  // A directory opens, and tells a size, on some systems; it holds no record.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw UsageError{"cannot read " + path + ": it is a directory", true};
  }
  return ReadRecord(file, path, limit);
}

void PrintUnreadable(std::ostream& err, const RecordUnreadable& u) {
  err << "floordraw: unreadable record";
  // The line is left out for problems that belong to no single line.
  if (u.line) err << ", line " << *u.line;
  err << " (" << ProblemCode(u.problem) << "): " << Explanation(u) << '\n';
}

int RunVerify(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
              std::ostream& err, const CommandLineServices& services) {
  const RecordBytes record = ReadRecordArgument(args, "verify", in, kMaxRecordBytes);
  // A record refused by its size has no bytes loaded, so its outcome is built by hand; from here
  // on it is reported like any other unreadable record.
  const std::optional<RecordOutcome> outcome =
      record.tooLarge
          ? RecordOutcome{.verdict = RecordVerdict::Unreadable,
                          .unreadable = RecordUnreadable{.problem = RecordProblem::TooLarge}}
          : VerifyRecord({record.data.get(), record.size}, services.sha256, services.limits);
  if (outcome->unreadable) {
    PrintUnreadable(err, *outcome->unreadable);
    return 2;
  }
  if (outcome->Verified()) {
    out << "verified\n";
  } else {
    for (const RecordDifference& d : outcome->differences) PrintDifference(out, d);
  }
  // Printed for a differing record as well as a verified one, whenever the outcome carries a
  // round.
  if (outcome->round) PrintRound(out, *outcome->round);
  return outcome->Verified() ? 0 : 1;
}

// A saved record's link. One that cannot be read gets none: the page would
// only say so. One whose fields differ gets its link, which shows that too,
// with a note and the exit code of verify.
int RunLink(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
            std::ostream& err, const CommandLineServices& services) {
  const RecordBytes record = ReadRecordArgument(args, "link", in, kMaxLinkedRecordBytes);
  // Both tests are needed: the flag covers a file whose size was known, the size a pipe that ran
  // past the limit.
  if (record.tooLarge || record.size > kMaxLinkedRecordBytes) RefuseTooLargeForLink();
  const std::string_view text(record.data.get(), record.size);
  const std::optional<RecordOutcome> outcome = VerifyRecord(text, services.sha256, services.limits);
  if (outcome->unreadable) {
    PrintUnreadable(err, *outcome->unreadable);
    return 2;
  }
  // The record as the window writes it, which may be a byte longer than the
  // file: a line end after the fingerprint.
  const std::optional<std::string> link =
      RecordLink(LinkedRecordText(text, outcome->begin, outcome->end));
  // The text handed over can be a byte longer than the one measured above, so a record that passed
  // that test can still be refused here.
  if (!link) RefuseTooLargeForLink();
  // The link goes out alone on the output stream and the note below to the error stream, so a
  // script can capture the link and judge by the exit code.
  out << *link << '\n';
  if (outcome->Verified()) return 0;
  err << "floordraw: note: fields differ (";
  // Empty before the first key and a comma after it, so two differences print as "a, b".
  const char* apart = "";
  for (const RecordDifference& d : outcome->differences) {
    err << apart << KeyName(d.key);
    apart = ", ";
  }
  err << "): the page will say the record is not verified; floordraw verify shows how\n";
  return 1;
}

int Run(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
        std::ostream& err, const CommandLineServices& services) {
  try {
    // The window commands in the usage text have no branch here: an empty list ends as this error
    // and "public" as an unknown command.
    if (args.empty()) throw UsageError{"a command is needed"};
    const std::string_view command = args[0];
    const auto rest = args.subspan(1);
    // Anything after --help or --version is ignored, unlike the commands below, which check the
    // rest themselves.
    if (command == "--help" || command == "-h") {
      out << kUsage;
      return 0;
    }
    if (command == "--version") {
      out << "floordraw " << texts::kVersion << '\n';
      return 0;
    }
    if (command == "announce") return RunAnnounce(rest, out, err, services);
    if (command == "draw") return RunDraw(rest, out, services);
    if (command == "verify") return RunVerify(rest, in, out, err, services);
    if (command == "link") return RunLink(rest, in, out, err, services);
    throw UsageError{"unknown command: " + std::string(command)};
  } catch (const UsageError& e) {
    err << "floordraw: " << e.message << '\n';
    if (!e.refused) err << "Try 'floordraw --help'.\n";
    return 2;
  } catch (...) {
    // Out of memory, or anything else: the program still ends with a word
    // and a code, never by an abort.
    const std::string message = ToUtf8(ErrorBoxText(std::current_exception()));
    // The fallback keeps the line from ending at the colon when the exception carries no text.
    err << "floordraw: " << (message.empty() ? "unexpected failure" : message) << '\n';
    return 2;
  }
}

}  // namespace

int RunCommandLine(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                   std::ostream& err, const CommandLineServices& services) {
  // Run turns failures into codes instead of letting them pass, so the flush below is reached
  // after them too. That flush also shows an earlier write that failed. A code of 2 already has
  // its message and is kept; 0 and 1 become 2.
  const int code = Run(args, in, out, err, services);
  // A record lost on a full disk must not look written.
  if (!out.flush() && code != 2) {
    err << "floordraw: cannot write the output\n";
    return 2;
  }
  return code;
}

}  // namespace floordraw
