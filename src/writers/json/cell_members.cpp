/*
 * Writes the cell's parameters as members of an object the caller already has open, and a closing
 * note about figures that came out as null. Both share the caller's JsonWriter. The note reads the
 * list that the writer gathers as numbers go through it, so it has to follow every figure it
 * should cover.
 */
#include "json/cell_members.hpp"

#include <string>
#include <vector>

#include "notation/cell_names.hpp"

namespace latfit::json {

namespace {

using Layout = JsonWriter::Layout;

// One index reads both this table and CellWithUncertainty::parameter, so their orders must agree.
// The names are built at compile time, as JsonName's constructors are consteval.
constexpr std::array<JsonName, analysis::cell_parameter_count> kCellNames = [] {
  const auto& n = notation::kCellParameterNames;
  return std::array<JsonName, analysis::cell_parameter_count>{
      JsonName(n[0].long_name), JsonName(n[1].long_name), JsonName(n[2].long_name),
      JsonName(n[3].long_name), JsonName(n[4].long_name), JsonName(n[5].long_name),
      JsonName(n[6].long_name)};
}();

}  // namespace

std::string_view constraint_name(analysis::Constraint c) {
  switch (c) {
    case analysis::Constraint::free:
      return "free";
    case analysis::Constraint::tied:
      return "tied";
    case analysis::Constraint::fixed:
      return "fixed";
  }
  return "";
}

void cell_parameters(JsonWriter& w, const analysis::CellWithUncertainty& cell,
                     bool with_standard_share,
                     const std::array<double, analysis::cell_parameter_count>* from_standard) {
  for (std::size_t p = 0; p < kCellNames.size(); ++p) {
    const analysis::CellValue& v = cell.parameter[p];
    w.key(kCellNames[p]);
    w.begin_object(Layout::one_line);
    w.key("value").number(v.value);
    w.key("su");
    // An absent s.u. is a plain null; a NaN one is null too, but also enters not_finite().
    v.su ? w.number(*v.su) : w.null();
    w.key("constraint").string(constraint_name(v.constraint));
    w.key("tied_to");
    v.constraint == analysis::Constraint::tied
        ? w.string(kCellNames[static_cast<std::size_t>(v.governor)].text())
        : w.null();
    if (with_standard_share) {
      w.key("su_from_standard");
      from_standard ? w.number((*from_standard)[p]) : w.null();
    }
    w.end_object();
  }
}

void not_finite_note(JsonWriter& w) {
  // Leaves before opening an object, so a document of finite figures gets no empty note.
  if (w.not_finite().empty()) return;
  const std::vector<std::string> fields = w.not_finite();
  w.begin_object();
  w.key("kind").string("not_finite");
  w.key("text").string("NaN or infinite figures, written as null");
  w.key("fields");
  w.begin_array(Layout::one_line);
  for (const std::string& field : fields) w.string(field);
  w.end_array();
  w.end_object();
}

}  // namespace latfit::json
