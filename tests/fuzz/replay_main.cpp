// Replays a fuzz target's inputs without libFuzzer, so its corpus runs as a
// plain test in the builds that use g++: each file under the folders (or each
// file) named on the command line goes once through LLVMFuzzerTestOneInput.
// A target reports a fault by crashing, so the name of the input that was
// running is written out from the crash itself.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define FLOORDRAW_REPLAY_SANITIZED 1
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// g++ links UndefinedBehaviorSanitizer as a runtime of its own, which calls no
// death callback set through AddressSanitizer's: aborting reaches OnCrash.
// UBSAN_OPTIONS still overrides it.
extern "C" const char* __ubsan_default_options() {
  return "abort_on_error=1";
}

namespace {

namespace fs = std::filesystem;

// What the crash handlers write, made before each input: they may not allocate.
char g_message[4096];
std::size_t g_message_size = 0;

void SayRunning() {
  // Nothing to be done if stderr is gone; the exit status still tells.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, g_message, g_message_size);
}

void SetRunning(const std::string& name) {
  const std::string message = "floordraw replay: failed on " + name + "\n";
  g_message_size = std::min(message.size(), sizeof g_message);
  std::memcpy(g_message, message.data(), g_message_size);
}

constexpr int kCrashSignals[] = {SIGILL, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
struct sigaction g_previous[std::size(kCrashSignals)];

// Names the input, then hands the signal to whoever had it before (a
// sanitizer, for its report, or the default action): a fault repeats once the
// handler returns, an abort is raised again.
void OnCrash(int signal) {
  SayRunning();
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &g_previous[i], nullptr);
  }
  if (signal == SIGABRT) raise(signal);
}

void CatchCrashes() {
  struct sigaction action {};
  action.sa_handler = &OnCrash;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &action, &g_previous[i]);
#ifdef FLOORDRAW_REPLAY_SANITIZED
  // Most sanitizer reports end the process without a signal.
  __sanitizer_set_death_callback(&SayRunning);
#endif
}

// The files of each argument in name order, folders searched to any depth.
bool Collect(const char* argument, std::vector<fs::path>& inputs) {
  std::error_code error;
  const fs::path root(argument);
  if (fs::is_regular_file(root, error)) {
    inputs.push_back(root);
    return true;
  }
  if (!fs::is_directory(root, error)) {
    std::cerr << "floordraw replay: no such file or folder: " << argument << '\n';
    return false;
  }
  std::vector<fs::path> found;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) found.push_back(it->path());
  }
  if (error) {
    std::cerr << "floordraw replay: cannot read " << argument << ": " << error.message() << '\n';
    return false;
  }
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " FOLDER_OR_FILE...\n";
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!Collect(argv[i], inputs)) return 1;
  }
  // An empty corpus is a corpus moved away, not one that passes.
  if (inputs.empty()) {
    std::cerr << "floordraw replay: no inputs found\n";
    return 1;
  }

  CatchCrashes();
  for (const fs::path& path : inputs) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    if (!file.is_open() || file.bad()) {
      std::cerr << "floordraw replay: cannot read " << path.string() << '\n';
      return 1;
    }
    SetRunning(path.string());
    // A buffer of exactly the input's size, as libFuzzer passes it, so that
    // AddressSanitizer sees a read past its end.
    const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
  }
  g_message_size = 0;
  std::cout << "floordraw replay: " << inputs.size() << " inputs ran\n";
  return 0;
}
