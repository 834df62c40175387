// The benchmarks' inputs: the committed problem files and card decks made from them.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace latfit::bench {

inline std::string read_bench_file(const std::string& name) {
  std::ifstream in(std::string(LATFIT_BENCH_DATA) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open bench data file " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The triclinic problem's header cards followed by `count` reflection cards, its 200 cards
// over and over.
inline std::string card_deck(std::size_t count) {
  const std::string file = read_bench_file("TRICLINIC.KVI");
  std::size_t start = 0;
  for (int line = 0; line < 2; ++line) start = file.find("\r\n", start) + 2;
  std::string deck = file.substr(0, start);
  const std::string cards = file.substr(start);
  const std::size_t card_length = cards.find("\r\n") + 2;
  const std::size_t per_copy = cards.size() / card_length;
  deck.reserve(deck.size() + count * card_length + card_length);
  for (std::size_t written = 0; written < count;) {
    const std::size_t take = std::min(per_copy, count - written);
    // Cards are not all the same length; cut at line ends.
    std::size_t end = 0;
    for (std::size_t i = 0; i < take; ++i) end = cards.find("\r\n", end) + 2;
    deck.append(cards, 0, end);
    written += take;
  }
  return deck;
}

}  // namespace latfit::bench
