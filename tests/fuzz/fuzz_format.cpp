// The format-description reader: the first line is a description, rendered against items
// made from the input and used to read the remaining lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/format.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"

// Feeds one input through parsing, rendering and reading in turn, so a description that parses is
// exercised in both directions. The rendered text is not compared with anything. A description or
// input refused with one of the two caught exceptions ends the run normally, while another
// exception type escapes to the fuzzer as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string description = input.substr(0, end);
  // With no LF, end is npos and end + 1 would wrap to 0, making the description its own input
  // lines.
  const std::string rest = end == std::string::npos ? "" : input.substr(end + 1);
  try {
    const latfit::format::Format format(description);

    // Items of every kind, their values taken from the rest of the input.
    std::vector<latfit::format::Item> items;
    for (std::size_t i = 0; i + 4 <= rest.size() && items.size() < 40; i += 4) {
      std::int32_t bits;
      std::memcpy(&bits, rest.data() + i, 4);
      float real;
      std::memcpy(&real, &bits, 4);
      // The low two bits pick the kind and stay in the value: bits of 5 give 5 & 3 = 1, a real.
      switch (bits & 3) {
        case 0:
          items.emplace_back(bits);
          break;
        case 1:
          items.emplace_back(real);
          break;
        case 2:
          // Slicing a view of rest, not rest itself, avoids a view into a temporary string.
          items.emplace_back(std::string_view(rest).substr(i, 4));
          break;
        default:
          items.emplace_back(latfit::format::Word{bits});
          break;
      }
    }
    std::string records;
    latfit::format::render(records, format, items);

    latfit::records::TextSource in(rest);
    latfit::records::LineReader lines("FUZZ.KVI", in);
    std::int32_t integer = 0;
    float real = 0.0f;
    char text[16];
    const std::vector<latfit::format::Target> targets = {&integer, &real, std::span<char>(text),
                                                         &real, &integer};
    // Successive reads reuse the same five targets, until an outcome other than done.
    while (latfit::format::read(lines, format, targets, true) ==
           latfit::format::ReadOutcome::done) {
    }
  } catch (const std::invalid_argument&) {
  } catch (const latfit::records::FileLayerError&) {
  }
  return 0;
}
