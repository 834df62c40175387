// The measured-variable road over any peak list in memory, with --json and --compare: it never
// crashes, ends with a status of its own, writes NAME.json exactly when it has a result, and
// that file is JSON.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "driver/measured_run.hpp"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  latfit::driver::MemoryFiles files;
  files.contents["FUZZ.csv"] = std::string(reinterpret_cast<const char*>(data), size);
  const latfit::driver::ProblemFiles paths{"FUZZ.csv", "FUZZ.KVO", "FUZZ.KVR", "FUZZ.csv", "FUZZ"};
  latfit::driver::ProblemRunOptions options;
  options.json = true;
  latfit::driver::MeasuredOptions measured;
  measured.compare = true;
  const latfit::driver::MeasuredRun run =
      latfit::driver::run_measured(files, paths, options, measured);
  check(run.status == 0 || run.status == 1 || run.status == 2);
  check(run.result.has_value() == run.failure.empty());
  const auto json = files.contents.find("FUZZ.json");
  check((json != files.contents.end()) == run.result.has_value());
  if (json != files.contents.end())
    check(!nlohmann::json::parse(json->second, nullptr, false).is_discarded());
  return 0;
}
