#include "symmetry/symbol_lookup.hpp"

#include <algorithm>  // for sort, min, find
#include <cctype>     // for isspace, isdigit, tolower, toupper
#include <map>
#include <vector>

#include "symmetry/text_list.hpp"

namespace latfit::symmetry {

namespace {

using Index = std::map<std::string, std::vector<int>>;  // normalised name → Hall numbers

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split(std::string_view s, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at; (at = s.find(separator)) != std::string_view::npos;) {
    parts.push_back(s.substr(0, at));
    s.remove_prefix(at + separator.size());
  }
  parts.push_back(s);
  return parts;
}

// "P 1 2_1/n 1" → "P 2_1/n": the short symbol of a monoclinic setting drops the 1s.
std::string monoclinic_short(std::string_view full) {
  std::string out;
  for (const std::string_view part : split(full, " "))
    if (part != "1") out += part;
  return out;
}

void add(Index& index, const std::string& name, int hall) {
  std::vector<int>& halls = index[normalised_symbol(name)];
  if (std::find(halls.begin(), halls.end(), hall) == halls.end()) halls.push_back(hall);
}

const Index& symbol_index() {
  static const Index index = [] {
    Index out;
    for (const HallEntry& e : hall_entries()) {
      add(out, std::string(e.short_symbol), e.hall_number);
      add(out, std::string(e.full_symbol), e.hall_number);
      for (const std::string_view name : split(e.names, " = "))
        add(out, std::string(name), e.hall_number);
      if (e.number >= 3 && e.number <= 15) add(out, monoclinic_short(e.full_symbol), e.hall_number);
    }
    // The cubic symbols before 1983 had no bar on the 3 (Fm3m, Ia3d, Pa3), as older files
    // still write them; such a name is added where it means no other group.
    for (const HallEntry& e : hall_entries()) {
      std::string old = normalised_symbol(e.short_symbol);
      const std::size_t bar = old.find("-3");
      if (e.number < 195 || bar == std::string::npos) continue;
      old.erase(bar, 1);
      const auto found = out.find(old);
      if (found == out.end() ||
          hall_entries()[static_cast<std::size_t>(found->second.front() - 1)].number == e.number)
        add(out, old, e.hall_number);
    }
    return out;
  }();
  return index;
}

bool same_setting(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Origin choice 1 only where nothing else is left; then the lowest Hall number, which spglib
// gives to unique axis b, cell choice 1 and hexagonal axes.
int standard_of(const std::vector<int>& halls) {
  const auto key = [](int hall) {
    const HallEntry& e = hall_entries()[static_cast<std::size_t>(hall - 1)];
    return std::pair(!e.choice.empty() && e.choice.front() == '1', hall);
  };
  return *std::min_element(halls.begin(), halls.end(),
                           [&](int x, int y) { return key(x) < key(y); });
}

// Levenshtein's distance, or more than `limit` once every entry of a row exceeds it (the
// entries never decrease down the rows).
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t limit,
                          std::vector<std::size_t>& row) {
  row.resize(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t least = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
      least = std::min(least, row[j]);
    }
    if (least > limit) return limit + 1;
  }
  return row[b.size()];
}

// Up to four standard short symbols within two edits of the normalised name.
std::string suggestions(const std::string& name) {
  std::vector<std::pair<std::size_t, int>> close;
  std::vector<std::size_t> row;
  for (const auto& [key, halls] : symbol_index()) {
    // Two edits change the length by two at most: the rest need no distance.
    if (key.size() + 2 < name.size() || name.size() + 2 < key.size()) continue;
    const std::size_t distance = edit_distance(name, key, 2, row);
    if (distance <= 2)
      close.emplace_back(distance,
                         hall_entries()[static_cast<std::size_t>(halls.front() - 1)].number);
  }
  std::sort(close.begin(), close.end());
  std::vector<int> numbers;
  std::string out;
  for (const auto& [distance, number] : close) {
    if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) continue;
    if (numbers.size() == 4) break;
    numbers.push_back(number);
    for (const HallEntry& e : hall_entries())
      if (e.number == number) {
        append_item(out, e.short_symbol);
        break;
      }
  }
  if (out.empty()) return out;
  return " (close: " + out + ")";
}

std::string settings_of(const std::vector<int>& halls) {
  std::string out;
  for (const int hall : halls) {
    const HallEntry& e = hall_entries()[static_cast<std::size_t>(hall - 1)];
    if (e.choice.empty()) continue;
    append_item(out, e.choice);
  }
  return out.empty() ? "it has one setting, named without a suffix" : "its settings: " + out;
}

}  // namespace

std::string normalised_symbol(std::string_view symbol) {
  std::string out;
  // Screw axes may be written 2_1 or 2(1) as well as 21.
  for (const char c : symbol)
    if (c != '_' && c != '(' && c != ')' && !std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

SymbolLookup find_space_group(std::string_view symbol) {
  const std::string shown(trimmed(symbol));
  std::string_view base = trimmed(symbol), setting;
  if (const std::size_t colon = base.rfind(':'); colon != std::string_view::npos) {
    setting = trimmed(base.substr(colon + 1));
    base = trimmed(base.substr(0, colon));
  }
  if (base.empty()) return {std::nullopt, "no space-group symbol given"};
  if (shown.find(':') != std::string::npos && setting.empty())
    return {std::nullopt, "space group '" + shown + "': nothing after the ':' names a setting"};

  std::vector<int> halls;
  if (std::all_of(base.begin(), base.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    int number = 0;
    for (const char c : base.substr(0, std::min<std::size_t>(base.size(), 4)))
      number = 10 * number + (c - '0');
    if (base.size() > 4 || number < 1 || number > 230)
      return {std::nullopt, "space group '" + shown + "': the number must be 1 to 230"};
    for (const HallEntry& e : hall_entries())
      if (e.number == number) halls.push_back(e.hall_number);
  } else {
    const std::string name = normalised_symbol(base);
    const Index& index = symbol_index();
    auto found = index.find(name);
    if (found == index.end()) {
      // The lattice letter upper case and the rest lower case: "pnma", "PNMA".
      std::string folded = name;
      for (std::size_t i = 0; i < folded.size(); ++i)
        folded[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(folded[i]))
                                             : std::tolower(static_cast<unsigned char>(folded[i])));
      found = index.find(folded);
    }
    if (found == index.end())
      return {std::nullopt, "unknown space-group symbol '" + shown + "'" + suggestions(name)};
    halls = found->second;
  }

  if (!setting.empty()) {
    std::vector<int> kept;
    for (const int hall : halls)
      if (same_setting(hall_entries()[static_cast<std::size_t>(hall - 1)].choice, setting))
        kept.push_back(hall);
    if (kept.empty())
      return {std::nullopt, "space group '" + shown + "': no setting '" + std::string(setting) +
                                "' (" + settings_of(halls) + ")"};
    halls = kept;
  }
  return {SpaceGroup(standard_of(halls)), ""};
}

}  // namespace latfit::symmetry
