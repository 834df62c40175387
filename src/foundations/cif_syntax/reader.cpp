/*
 * Turns the lexer's tokens into a Document in one pass, with no lookahead. Parser::run takes a
 * token, settles what it ends (a name waiting for its value, an open loop), then acts on its kind.
 * Between tokens the state is the open frame, the waiting name, the open loop and the sets of
 * names already used. The first broken rule throws a Fault, which read_document turns into an
 * Error, so a partly built document is never returned.
 */
#include "cif_syntax/reader.hpp"

#include <string>
#include <unordered_map>
#include <utility>

#include "cif_syntax/lexer.hpp"

namespace latfit::cif_syntax {
namespace {

// Folds ASCII letters only, and only for the lookup key: the document keeps each name as written.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The first line of each name or code already in a scope, case folded.
class NameSet {
 public:
  // The line where the name was given before, or 0 the first time.
  std::size_t add(std::string_view name, std::size_t line) {
    // try_emplace leaves an existing entry alone, so a repeat reports the first line. Lines count
    // from 1, which frees 0 to mean new.
    const auto [where, added] = lines_.try_emplace(folded(name), line);
    return added ? 0 : where->second;
  }

 private:
  std::unordered_map<std::string, std::size_t> lines_;
};

// Good for one run, which moves the document out. limits_ is a reference, so the caller's Limits
// must outlive the parser.
class Parser {
 public:
  Parser(std::string_view bytes, const Limits& limits) : lexer_(bytes), limits_(limits) {}

  Document run() {
    while (true) {
      Token token = lexer_.next();
      // Outside a loop a name must be followed at once by its value. Testing this before the
      // switch reports the end of the text or a new header against the waiting name.
      if (pending_ && token.kind != TokenKind::value)
        fail(pending_->line, pending_->column,
             pending_->name + " has no value: found " + found(token));
      // Names extend the loop only until its first value: in loop_ _a _b 1 2 _c 3, _c closes the
      // loop and becomes an item. Closing before the switch also drops loop_ before a loops,
      // save_frames or blocks vector can grow and move the Loop it points to.
      if (loop_ &&
          !(token.kind == TokenKind::value || (token.kind == TokenKind::name && loop_values_ == 0)))
        close_loop();
      switch (token.kind) {
        case TokenKind::end:
          if (frame_open_)
            fail(frame().line, 0, "save_" + frame().code + " is not closed by save_");
          return std::move(document_);
        case TokenKind::data_block:
          begin_block(token);
          break;
        case TokenKind::save_begin:
          begin_frame(token);
          break;
        case TokenKind::save_end:
          if (!frame_open_) fail(token, "save_ with no save frame open");
          frame_open_ = false;
          break;
        case TokenKind::loop:
          // Must come before frame(), which calls back() on blocks.
          need_block(token);
          loop_ = &frame().loops.emplace_back();
          loop_->line = token.value.line;
          loop_values_ = 0;
          break;
        case TokenKind::name:
          add_name(token);
          break;
        case TokenKind::value:
          add_value(std::move(token.value));
          break;
      }
    }
  }

 private:
  struct Pending {
    std::string name;
    std::size_t line;
    std::size_t column;
  };

  [[noreturn]] static void fail(std::size_t line, std::size_t column, std::string message) {
    throw Fault{line, column, std::move(message)};
  }
  [[noreturn]] static void fail(const Token& token, std::string message) {
    fail(token.value.line, token.value.column, std::move(message));
  }

  static std::string found(const Token& token) {
    switch (token.kind) {
      case TokenKind::end:
        return "the end of the text";
      case TokenKind::data_block:
        return "data_" + token.value.text;
      case TokenKind::save_begin:
        return "save_" + token.value.text;
      case TokenKind::save_end:
        return "save_";
      case TokenKind::loop:
        return "loop_";
      case TokenKind::name:
      case TokenKind::value:
        break;
    }
    return token.value.text + " on line " + std::to_string(token.value.line);
  }

  // Where items and loops go at this moment: the newest save frame while it is open, otherwise the
  // block itself. Needs at least one block.
  Frame& frame() {
    return frame_open_ ? document_.blocks.back().save_frames.back() : document_.blocks.back();
  }

  void need_block(const Token& token) {
    if (!document_.blocks.empty()) return;
    const bool word = token.kind == TokenKind::name || token.kind == TokenKind::value;
    fail(token, (word ? token.value.text : found(token)) + " before the first data_ block");
  }

  void begin_block(const Token& token) {
    if (frame_open_)
      fail(frame().line, 0,
           "save_" + frame().code + " is not closed by save_ before data_" + token.value.text);
    if (const std::size_t before = block_codes_.add(token.value.text, token.value.line))
      fail(token, "data_" + token.value.text +
                      " is a second block of that code (the first is on line " +
                      std::to_string(before) + ")");
    Block& block = document_.blocks.emplace_back();
    block.code = token.value.text;
    block.line = token.value.line;
    // Data names and frame codes need be unique only within a block, so both sets start afresh;
    // block_codes_ lasts for the whole document.
    names_ = NameSet();
    frame_codes_ = NameSet();
  }

  void begin_frame(const Token& token) {
    need_block(token);
    if (frame_open_)
      fail(token, "save_" + token.value.text + " inside save_" + frame().code +
                      ": save frames do not nest");
    if (const std::size_t before = frame_codes_.add(token.value.text, token.value.line))
      fail(token, "save_" + token.value.text +
                      " is a second frame of that code in the block (the first is on line " +
                      std::to_string(before) + ")");
    Frame& f = document_.blocks.back().save_frames.emplace_back();
    f.code = token.value.text;
    f.line = token.value.line;
    frame_open_ = true;
    // A frame is a scope of its own, so it may repeat a name of its block. names_ is left alone
    // and applies again after save_.
    frame_names_ = NameSet();
  }

  void add_name(const Token& token) {
    need_block(token);
    NameSet& scope = frame_open_ ? frame_names_ : names_;
    if (const std::size_t before = scope.add(token.value.text, token.value.line))
      fail(token,
           token.value.text + " is given twice in " +
               (frame_open_ ? "save_" + frame().code : "data_" + document_.blocks.back().code) +
               " (first on line " + std::to_string(before) + ")");
    if (loop_)
      loop_->names.push_back(token.value.text);
    else
      pending_ = Pending{token.value.text, token.value.line, token.value.column};
  }

  void add_value(Value value) {
    // Exactly max_values values are accepted; the next one fails before it is stored.
    if (++value_count_ > limits_.max_values)
      fail(value.line, value.column,
           "more than " + std::to_string(limits_.max_values) + " values in the document");
    if (loop_) {
      if (loop_->names.empty())
        fail(value.line, value.column, "a loop_ with no data names before its values");
      loop_->values.push_back(std::move(value));
      ++loop_values_;
    } else if (pending_) {
      frame().items.push_back({std::move(pending_->name), std::move(value), pending_->line});
      pending_.reset();
    } else {
      fail(value.line, value.column, "a value with no data name before it: '" + value.text + "'");
    }
  }

  void close_loop() {
    const Loop& loop = *loop_;
    loop_ = nullptr;
    std::string columns;
    // Each name gets a space in front; the message for a short row strips the first with
    // substr(1).
    for (const std::string& name : loop.names) (columns += ' ') += name;
    if (loop.names.empty()) fail(loop.line, 0, "a loop_ with no data names and no values");
    if (loop.values.empty()) fail(loop.line, 0, "a loop_ with no values (columns" + columns + ")");
    // The check for empty names above keeps this from dividing by zero. Seven values under three
    // names leave 1, so values[7 - 1] starts the short row.
    const std::size_t left = loop.values.size() % loop.names.size();
    if (left != 0) {
      const Value& first = loop.values[loop.values.size() - left];
      fail(loop.line, 0,
           "a loop_ of " + std::to_string(loop.names.size()) + " columns (" + columns.substr(1) +
               ") holds " + std::to_string(loop.values.size()) +
               (loop.values.size() == 1 ? " value" : " values") +
               ", not a whole number of rows: its last row, from line " +
               std::to_string(first.line) + ", has " + std::to_string(left));
    }
  }

  Lexer lexer_;
  const Limits& limits_;
  Document document_;
  NameSet block_codes_, frame_codes_, names_, frame_names_;
  bool frame_open_ = false;
  // Set only outside a loop, and the next token either fills it or is a fault, so it is never set
  // while loop_ is.
  std::optional<Pending> pending_;
  Loop* loop_ = nullptr;  // open, taking names while loop_values_ is 0
  std::size_t loop_values_ = 0;
  std::size_t value_count_ = 0;
};

}  // namespace

Reading read_document(std::string_view bytes, std::string_view file, const Limits& limits) {
  Reading reading;
  if (bytes.size() > limits.max_bytes) {
    reading.error = Error{std::string(file), 0, 0,
                          "the text is " + std::to_string(bytes.size()) + " bytes, more than the " +
                              std::to_string(limits.max_bytes) + " a CIF may have here"};
    return reading;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  try {
    // The assignment happens only if run returns, so a fault leaves document empty and sets error
    // alone.
    reading.document = Parser(bytes, limits).run();
  } catch (const Fault& fault) {
    reading.error = Error{std::string(file), fault.line, fault.column, fault.message};
  }
  return reading;
}

}  // namespace latfit::cif_syntax
