#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "core/public/record_link.h"
#include "fuzz_services.h"

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Run(std::span<const std::string_view> args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const floordraw::CommandLineServices services{.sha256 = &floordraw::fuzzing::FakeSha256,
                                                .limits = floordraw::fuzzing::kSmallLimits};
  try {
    const int code = floordraw::RunCommandLine(args, in, out, err, services);
    return {code, out.str(), err.str()};
  } catch (...) {
    __builtin_trap();
  }
}

}  // namespace

// The arguments apart at NUL bytes; what follows the first 0xFF byte (never
// part of UTF-8) is standard input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\xFF');
  const std::string_view line = bytes.substr(0, split);
  const std::string input(split == std::string_view::npos ? "" : bytes.substr(split + 1));
  std::vector<std::string_view> args;
  for (std::size_t at = 0; !line.empty();) {
    const std::size_t nul = line.find('\0', at);
    args.push_back(line.substr(at, nul - at));
    if (nul == std::string_view::npos) break;
    at = nul + 1;
  }
  // The files of the machine running the fuzzer are not the fuzzer's to read.
  if (args.size() == 2 && (args[0] == "verify" || args[0] == "link") && args[1] != "-") return -1;

  const Outcome run = Run(args, input);
  if (run.code < 0 || run.code > 2) __builtin_trap();
  if (run.code == 2 && run.err.empty()) __builtin_trap();
  const std::string_view command = args.empty() ? "" : args[0];
  const bool checks = command == "verify" || command == "link";
  // An announcement, and the link of a record whose fields differ, may come
  // with a note on standard error; nothing else may.
  const bool note = (command == "announce" || (command == "link" && run.code == 1)) &&
                    run.err.starts_with("floordraw: note: ");
  if (run.code != 2 && (run.out.empty() || !(run.err.empty() || note))) __builtin_trap();
  if (run.code == 1 && !checks) __builtin_trap();

  // A link carries a record that verify answers as the command did: a drawn
  // one verifies.
  if (run.code != 2 && (command == "link" || run.out.starts_with(FLOORDRAW_VERIFY_ADDRESS "#"))) {
    if (!run.out.ends_with('\n')) __builtin_trap();
    const auto record =
        floordraw::RecordFromLink(std::string_view(run.out).substr(0, run.out.size() - 1));
    if (!record) __builtin_trap();
    const std::string_view verify[] = {"verify"};
    if (Run(verify, *record).code != run.code) __builtin_trap();
  }

  // A record the program draws is one it verifies.
  if (run.code == 0 && command == "draw" && run.out.starts_with("floordraw-draw-v1\n")) {
    const std::string_view verify[] = {"verify"};
    const Outcome check = Run(verify, run.out);
    if (check.code != 0 || check.out != "verified\n") __builtin_trap();
  }
  return 0;
}
