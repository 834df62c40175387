// NAME.json: everything a program needs of one run, stopped runs included. doc/json.md
// describes the fields.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "export/export_input.hpp"

namespace latfit::exporting {

// Members the caller computes, written as given (numbers as doubles); null when absent.
struct JsonExtras {
  const nlohmann::ordered_json* warnings = nullptr;
  const nlohmann::ordered_json* diagnostics = nullptr;
  const nlohmann::ordered_json* figures_of_merit = nullptr;
};

// The whole file, pretty-printed, ending in a line feed.
std::string json_document(const ExportInput& input, const JsonExtras& extras = {});

}  // namespace latfit::exporting
