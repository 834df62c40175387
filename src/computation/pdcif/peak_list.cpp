/*
 * Builds a peak list from a CIF document, or an error that says what is wrong with it. The peaks'
 * block is chosen first, and the other readers then fill one list in a fixed order. Wavelengths
 * come before peaks, which look theirs up, and peaks come before indices, which are attached by
 * peak id. The helpers throw a Fault at the first problem; read_peak_list catches it, so a partly
 * filled list is not returned.
 */
#include "pdcif/peak_list.hpp"

#include <unordered_map>

#include "cif_syntax/reader.hpp"
#include "pdcif/block_choice.hpp"
#include "pdcif/crystal.hpp"
#include "pdcif/fields.hpp"
#include "pdcif/table.hpp"
#include "text/printable.hpp"

namespace latfit::pdcif {
namespace {

using cif_syntax::Block;
using cif_syntax::Document;
using cif_syntax::Value;

// The peak loop is found by any of these; the first two give 2θ, in that order of choice.
constexpr std::string_view kCentroid = "_pd_peak_2theta_centroid";
constexpr std::string_view kMaximum = "_pd_peak_2theta_maximum";
constexpr std::string_view kDSpacing = "_pd_peak_d_spacing";
// An id column is enough to find the loop but not to read it: read_peaks faults when there is
// neither a 2θ nor a d column beside it.
constexpr std::string_view kPeakId = "_pd_peak_id";

// A fault of the whole file, with no line.
cif_syntax::Fault file_fault(std::string message) {
  return {0, 0, std::move(message)};
}

// The keys are tried in turn, so if a block spreads them over several loops, the one with the
// centroid is read.
std::optional<Table> peak_table(const Block& block) {
  for (const std::string_view key : {kCentroid, kMaximum, kDSpacing, kPeakId})
    if (auto table = Table::of(block, key)) return table;
  return std::nullopt;
}

const Block& peak_block(const Document& document, std::string_view name) {
  if (!name.empty()) {
    const Block* block = document.block(name);
    if (!block) throw file_fault("no data_" + text::printable(name) + " block");
    if (!peak_table(*block))
      throw file_fault("data_" + block->code + " holds no peak list (" + std::string(kCentroid) +
                       " or " + std::string(kDSpacing) + ")");
    return *block;
  }
  const Block* found = nullptr;
  std::string codes;
  for (const Block& block : document.blocks) {
    if (!peak_table(block)) continue;
    // The first match is kept while the scan goes on, so that the message below can list every
    // candidate.
    if (!found) found = &block;
    (codes += " data_") += block.code;
  }
  if (!found)
    throw file_fault("no data block holds a peak list (" + std::string(kCentroid) + " or " +
                     std::string(kDSpacing) + ")");
  // One match gives " data_a" and two give " data_a data_b", so a space after position 0 means
  // that there were several. The substr drops the leading space.
  if (codes.find(' ', 1) != std::string::npos)
    throw file_fault("several data blocks hold peak lists (" + codes.substr(1) + "): name one");
  return *found;
}

std::vector<Wavelength> read_wavelengths(const Document& document, const Block& peaks) {
  constexpr std::string_view kWavelength = "_diffrn_radiation_wavelength";
  std::vector<Wavelength> out;
  const Block* block = block_with(document, peaks, kWavelength);
  const auto table = block ? Table::of(*block, kWavelength) : std::nullopt;
  // No wavelength, or several other blocks that have one, is not a fault: the list just stays
  // empty.
  if (!table) return out;
  std::unordered_map<std::string, std::size_t> lines;
  for (std::size_t row = 0; row < table->rows(); ++row) {
    const Value* value = table->get(row, kWavelength);
    const auto wavelength = bounded_field(value, kWavelength, 0.0, 100.0, " Å");
    // Dropped before its id is recorded, so a later row may still use that id.
    if (!wavelength) continue;
    Wavelength w{text_field(table->get(row, "_diffrn_radiation_wavelength_id")), *wavelength,
                 std::nullopt, table->line(row)};
    if (const auto weight = number_field(table->get(row, "_diffrn_radiation_wavelength_wt"),
                                         "_diffrn_radiation_wavelength_wt"))
      w.weight = weight->value;
    // Rows without an id share the empty string here, so a second such row is refused as a
    // duplicate. The ids in the result are therefore unique, which the lookup in read_peaks relies
    // on.
    const auto [where, added] = lines.try_emplace(w.id, w.line);
    if (!added)
      fail_at(*value, "_diffrn_radiation_wavelength_id: '" + text::printable(w.id) +
                          "' names a wavelength already on line " + std::to_string(where->second));
    out.push_back(std::move(w));
  }
  return out;
}

void read_peaks(const Table& table, PeakList& list) {
  // The 2θ column is chosen once for the whole loop: a row with a null centroid does not fall back
  // on its maximum.
  list.two_theta_name = table.has(kCentroid) ? kCentroid : table.has(kMaximum) ? kMaximum : "";
  // Without a 2θ or d column the table can only have been found by its id, so the value
  // dereferenced for the position exists.
  if (list.two_theta_name.empty() && !table.has(kDSpacing))
    fail_at(*table.get(0, kPeakId), "the peak loop has neither " + std::string(kCentroid) +
                                        " nor " + std::string(kDSpacing));
  std::unordered_map<std::string, std::size_t> lines;
  for (std::size_t row = 0; row < table.rows(); ++row) {
    Peak peak;
    peak.line = table.line(row);
    const Value* id = table.get(row, kPeakId);
    peak.id = text_field(id);
    // Ids are optional. A peak without one skips the duplicate test, and read_indices cannot give
    // it indices.
    if (!peak.id.empty()) {
      const auto [where, added] = lines.try_emplace(peak.id, peak.line);
      if (!added)
        fail_at(*id, "_pd_peak_id: '" + text::printable(peak.id) +
                         "' is already the id of the peak on line " +
                         std::to_string(where->second));
    }
    if (!list.two_theta_name.empty())
      peak.two_theta =
          bounded_field(table.get(row, list.two_theta_name), list.two_theta_name, 0.0, 180.0, "°");
    peak.d_spacing = bounded_field(table.get(row, kDSpacing), kDSpacing, 0.0, 1e4, " Å");
    // Either value will do, so one may be null. The fault has column 0 because no single value of
    // the row is to blame.
    if (!peak.two_theta && !peak.d_spacing)
      throw cif_syntax::Fault{peak.line, 0,
                              "the peak on this line has neither a 2θ nor a d-spacing"};

    const Value* wavelength_id = table.get(row, "_pd_peak_wavelength_id");
    peak.wavelength_id = text_field(wavelength_id);
    if (!peak.wavelength_id.empty()) {
      const Wavelength* found = nullptr;
      // The ids are unique, so running on after a match cannot change the result.
      for (const Wavelength& w : list.wavelengths)
        if (w.id == peak.wavelength_id) found = &w;
      // A file's only wavelength, given without an id, is the one any id names.
      if (!found && list.wavelengths.size() == 1 && list.wavelengths[0].id.empty())
        found = &list.wavelengths[0];
      if (!found)
        fail_at(*wavelength_id, "_pd_peak_wavelength_id: '" + text::printable(peak.wavelength_id) +
                                    "' names no _diffrn_radiation_wavelength_id with a wavelength");
      peak.wavelength = found->wavelength;
    } else if (list.wavelengths.size() == 1) {
      // A peak that names no wavelength takes the sole one, whatever id that has. With several to
      // choose from, its wavelength stays unset.
      peak.wavelength = list.wavelengths.front().wavelength;
    }
    list.peaks.push_back(std::move(peak));
  }
}

// The rows of the reflection loop that name a peak give that peak its indices.
void read_indices(const Document& document, const Block& peaks, PeakList& list) {
  constexpr std::string_view kPeakOfReflection = "_pd_refln_peak_id";
  constexpr std::array<std::string_view, 3> kIndex = {"_refln_index_h", "_refln_index_k",
                                                      "_refln_index_l"};
  const Block* block = block_with(document, peaks, kPeakOfReflection);
  const auto table = block ? Table::of(*block, kPeakOfReflection) : std::nullopt;
  if (!table) return;
  // Tested before the rows are read, because the fault for a partly known triple dereferences the
  // index value and needs its column to exist.
  for (const std::string_view name : kIndex)
    if (!table->has(name))
      fail_at(*table->get(0, kPeakOfReflection), "the reflection loop of " +
                                                     std::string(kPeakOfReflection) + " has no " +
                                                     std::string(name));
  std::unordered_map<std::string, std::size_t> peak_of_id;
  // Holds positions in list.peaks. read_peaks has refused repeated ids, so emplace drops none.
  for (std::size_t k = 0; k < list.peaks.size(); ++k)
    if (!list.peaks[k].id.empty()) peak_of_id.emplace(list.peaks[k].id, k);
  for (std::size_t row = 0; row < table->rows(); ++row) {
    const Value* id = table->get(row, kPeakOfReflection);
    if (id->is_null()) continue;  // a reflection no peak was seen for
    const auto peak = peak_of_id.find(id->text);
    if (peak == peak_of_id.end())
      fail_at(*id, std::string(kPeakOfReflection) + ": '" + text::printable(id->text) +
                       "' is the id of no peak");
    std::array<std::optional<int>, 3> hkl;
    for (std::size_t i = 0; i < 3; ++i)
      hkl[i] = integer_field(table->get(row, kIndex[i]), kIndex[i], 1000);
    // Three unknown indices mean an unindexed row, which is passed over; a mixture is a fault. So
    // ? ? ? is skipped, while 1 ? 0 fails at k.
    if (!hkl[0] && !hkl[1] && !hkl[2]) continue;
    for (std::size_t i = 0; i < 3; ++i)
      if (!hkl[i])
        fail_at(*table->get(row, kIndex[i]),
                std::string(kIndex[i]) + ": unknown where the row's other indices are given");
    // Rows add up: two rows naming one peak, with 1 0 0 and 0 1 0, leave it with both triples in
    // row order.
    list.peaks[peak->second].indices.push_back({*hkl[0], *hkl[1], *hkl[2]});
  }
}

}  // namespace

PeakListReading read_peak_list(const Document& document, std::string_view file,
                               std::string_view block) {
  PeakListReading reading;
  try {
    const Block& peaks = peak_block(document, block);
    PeakList list;
    list.block = peaks.code;
    list.wavelengths = read_wavelengths(document, peaks);
    // peak_block returns only a block in which peak_table found something, so the result can be
    // dereferenced untested.
    read_peaks(*peak_table(peaks), list);
    read_indices(document, peaks, list);
    read_crystal(document, peaks, list);
    reading.peak_list = std::move(list);
  } catch (const cif_syntax::Fault& fault) {
    reading.error = cif_syntax::Error{std::string(file), fault.line, fault.column, fault.message};
  }
  return reading;
}

PeakListReading read_peak_list_text(std::string_view bytes, std::string_view file,
                                    std::string_view block) {
  cif_syntax::Reading cif = cif_syntax::read_document(bytes, file);
  // A syntax error is passed on as it is; past this line the code counts on cif.document being
  // set.
  if (cif.error) return {std::nullopt, std::move(cif.error)};
  return read_peak_list(*cif.document, file, block);
}

}  // namespace latfit::pdcif
