// The program's record reader for the differential fuzzer: records on
// standard input, each its byte length in decimal, "\n", then its bytes; for
// each, one line of JSON with what the reader made of it, lists in full, and
// the drand quicknet round its source names (null for none).
// With --report, each line is {"report": "..."}: what the windows say of it.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "core/public/public_draw.h"
#include "core/public/public_record.h"
#include "core/public/report_texts.h"
#include "core/text/json.h"
#include "core/text/utf.h"
#include "platform/sha256.h"

namespace {

using namespace floordraw;

std::string Json(const RecordOutcome& outcome) {
  std::string out = "{\"verdict\":" + std::to_string(static_cast<int>(outcome.verdict));
  if (outcome.unreadable) {
    out += ",\"code\":" + JsonString(ProblemCode(outcome.unreadable->problem)) + ",\"line\":";
    out += outcome.unreadable->line ? std::to_string(*outcome.unreadable->line) : "null";
  } else {
    out += ",\"code\":null,\"line\":null";
  }
  out += ",\"differences\":[";
  for (std::size_t i = 0; i < outcome.differences.size(); ++i) {
    const RecordDifference& d = outcome.differences[i];
    if (i > 0) out += ',';
    out += '[' + JsonString(KeyName(d.key)) + ',';
    if (d.key == RecordKey::Fingerprint) {
      out += JsonString(d.claimedText) + ',' + JsonString(d.recomputedText);
    } else {
      out += JsonString(FloorListText(d.claimed)) + ',';
      out += d.recomputed ? JsonString(FloorListText(*d.recomputed)) : "null";
    }
    out += ']';
  }
  out += "],\"round\":";
  out += outcome.round ? std::to_string(*outcome.round) : "null";
  return out + '}';
}

}  // namespace

int main(int argc, char** argv) {
  const bool report = argc == 2 && std::string_view(argv[1]) == "--report";
  if (argc > 1 && !report) {
    std::cerr << "usage: floordraw_record_oracle [--report]\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  std::string length;
  while (std::getline(std::cin, length)) {
    char* end = nullptr;
    const unsigned long long size = std::strtoull(length.c_str(), &end, 10);
    if (length.empty() || *end != '\0') {
      std::cerr << "floordraw_record_oracle: bad length line \"" << length << "\"\n";
      return 2;
    }
    std::string record(static_cast<std::size_t>(size), '\0');
    if (!std::cin.read(record.data(), static_cast<std::streamsize>(record.size()))) {
      std::cerr << "floordraw_record_oracle: the input ends within a record\n";
      return 2;
    }
    const auto outcome = VerifyRecord(record, &platform::Sha256);
    if (report) {
      std::cout << "{\"report\":" << JsonString(ToUtf8(VerificationReport(*outcome))) << "}\n";
    } else {
      std::cout << Json(*outcome) << '\n';
    }
  }
  std::cout.flush();
  return std::cout ? 0 : 2;
}
