// The CIF 1.1 reader on the fixtures of this folder, which tests/tools/check_cif_reader.py
// also gives to gemmi: what a valid file holds, the same document whatever its line ends,
// and every fault with its line, column and words.
#include "cif_syntax/reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/cif_errors.hpp"
#include "../support/test_files.hpp"

namespace latfit::cif_syntax {
namespace {

std::string fixture(const std::string& name) {
  return fixtures::test_file("unit/cif_syntax/fixtures/" + name);
}

// The message reads the error just when the check fails, which is when there is one. A failed
// reading then gives an empty Document, so the caller goes on to its own checks of the blocks.
Document read_valid(const std::string& text) {
  Reading reading = read_document(text, "t.cif");
  EXPECT_FALSE(reading.error) << reading.error->text();
  return reading.document ? *reading.document : Document{};
}

TEST(CifReader, ValidFileHoldsEveryFormOfValue) {
  const Document document = read_valid(fixture("valid_all_forms.cif"));
  ASSERT_EQ(document.blocks.size(), 2u);
  const Block& block = document.blocks[0];
  EXPECT_EQ(block.code, "Sample_1");
  // Block codes are found whatever their case, and the pointer returned is to the block inside the
  // document, not to a copy.
  EXPECT_EQ(document.block("SAMPLE_1"), &block);

  // The text is expected without its delimiters, and the kind keeps what they told: a quoted ? is
  // text while a bare one is the unknown value. A quote followed by a letter does not close, as in
  // it's, and a # inside a word starts no comment.
  const struct {
    const char* name;
    const char* text;
    ValueKind kind;
  } items[] = {
      {"_cell_length_a", "5.64014(10)", ValueKind::unquoted},
      {"_unquoted", "abc#not_a_comment", ValueKind::unquoted},
      {"_semicolon_inside", ";not_a_text_field", ValueKind::unquoted},
      {"_single", "it's quoted", ValueKind::single_quoted},
      {"_double", "say \"hi\"!", ValueKind::double_quoted},
      {"_quote_then_comment", "a", ValueKind::single_quoted},
      {"_empty_quotes", "", ValueKind::single_quoted},
      {"_quoted_unknown", "?", ValueKind::single_quoted},
      {"_unknown", "?", ValueKind::unknown},
      {"_inapplicable", ".", ValueKind::inapplicable},
      {"_quoted_reserved", "loop_", ValueKind::single_quoted},
      {"_text", "first line\n  second line, indented", ValueKind::text_field},
      {"_empty_text", "", ValueKind::text_field},
      {"_tabbed", "value_after_tab", ValueKind::unquoted},
      {"_after_frame", "y", ValueKind::unquoted},
  };
  for (const auto& expected : items) {
    const Item* item = block.item(expected.name);
    ASSERT_TRUE(item) << expected.name;
    EXPECT_EQ(item->value.text, expected.text) << expected.name;
    EXPECT_EQ(item->value.kind, expected.kind) << expected.name;
  }
  EXPECT_EQ(block.item("_Cell_Length_A")->name, "_Cell_Length_A");  // kept as written
  // Both values hold the same text, ?, so is_null has to go by the kind.
  EXPECT_FALSE(block.item("_quoted_unknown")->value.is_null());
  EXPECT_TRUE(block.item("_unknown")->value.is_null());
  // Lines and columns count from 1 and are those of the fixture, so adding or removing a line near
  // its top changes the numbers expected here and in the loop below.
  EXPECT_EQ(block.item("_text")->value.line, 17u);
  EXPECT_EQ(block.item("_single")->value.line, 8u);
  EXPECT_EQ(block.item("_single")->value.column, 23u);

  ASSERT_EQ(block.loops.size(), 1u);
  const Loop& loop = block.loops[0];
  // A loop is found by one of its column names, again whatever the case, and by address in the
  // block.
  EXPECT_EQ(block.loop_with("_PD_PEAK_ID"), &loop);
  ASSERT_EQ(loop.row_count(), 3u);
  // Rows and columns count from 0, so this is the second row. The number keeps its s.u. in
  // brackets as text, since the reader does not turn values into numbers.
  EXPECT_EQ(loop.at(1, *loop.column("_pd_peak_2theta_centroid")).text, "31.75(10)");
  EXPECT_EQ(loop.at(0, 2).text, "peak one");
  EXPECT_TRUE(loop.at(1, 2).is_null());
  EXPECT_EQ(loop.at(2, 2).text, "a text field\nin a loop");
  EXPECT_EQ(loop.at(2, 0).line, 30u);

  // The save frame keeps its own names, even one the block has.
  ASSERT_EQ(block.save_frames.size(), 1u);
  EXPECT_EQ(block.save_frames[0].code, "frame_one");
  EXPECT_EQ(block.save_frames[0].item("_cell_length_a")->value.text, "1.0");
  EXPECT_FALSE(block.item("_inner"));
  // The same name now has three values, 5.64014(10) in the first block, 1.0 in its save frame and
  // 3.0 here, because a name has to be unique just within its own block or frame.
  EXPECT_EQ(document.blocks[1].item("_cell_length_a")->value.text, "3.0");
}

TEST(CifReader, LineEndsAndByteOrderMarkChangeNothing) {
  const std::string lf = "data_crlf\n_x 1\n_text\n;line one\nline two\n;\nloop_ _a _b\n1 2\n3 4\n";
  const Document expected = read_valid(lf);
  for (const char* name : {"crlf.cif", "cr_only.cif"}) {
    Document document = read_valid(fixture(name));
    ASSERT_EQ(document.blocks.size(), 1u) << name;
    document.blocks[0].code = "crlf";
    const Block &a = document.blocks[0], &b = expected.blocks[0];
    ASSERT_EQ(a.items.size(), b.items.size()) << name;
    for (std::size_t k = 0; k < a.items.size(); ++k) {
      // For the text field this also demands that the line end inside the value is a plain LF,
      // whichever the file uses.
      EXPECT_EQ(a.items[k].value.text, b.items[k].value.text) << name;
      EXPECT_EQ(a.items[k].value.line, b.items[k].value.line) << name;
    }
    ASSERT_EQ(a.loops.size(), 1u);
    EXPECT_EQ(a.loops[0].values.back().text, "4");
    EXPECT_EQ(a.loops[0].values.back().line, 9u) << name;
  }
  const Document bom = read_valid(fixture("bom.cif"));
  // The mark must be skipped before the first word is read, or data_ would not stand at the start
  // of that word.
  EXPECT_EQ(bom.blocks.at(0).code, "bom");
  EXPECT_EQ(bom.blocks[0].item("_x")->value.column, 4u);
}

TEST(CifReader, Utf8IsTakenInQuotesTextFieldsAndComments) {
  const Document document = read_valid(fixture("utf8_text.cif"));
  const Block& block = document.blocks.at(0);
  EXPECT_EQ(block.item("_publ_author_name")->value.text, "Müller, J.");
  EXPECT_EQ(block.item("_title")->value.text, "Ångström units; 2θ");
  // A text with no data block is valid and gives a document without blocks; it is not a fault.
  EXPECT_TRUE(read_valid(fixture("comments_only.cif")).blocks.empty());
  EXPECT_TRUE(read_valid("").blocks.empty());
  // The end of the text closes a value just as a blank or a line end does.
  EXPECT_EQ(read_valid(fixture("no_final_line_end.cif")).blocks.at(0).item("_x")->value.text,
            "last");
}

TEST(CifReader, EachFaultNamesItsLineColumnAndWhatWasFound) {
  // The words are a part of the message, not the whole of it. Rows with column 0 concern a whole
  // loop_ or save frame, not one word. A repeated name or block code is reported where it comes
  // the second time, and case does not make it different. In the short loop, 8 values in 3 columns
  // fill two rows and leave 2 over.
  const fixtures::ExpectedCifError cases[] = {
      {"unterminated_quote.cif", 3, 8, "unterminated quoted value"},
      {"quote_closed_only_before_blank.cif", 2, 4, "unterminated quoted value"},
      // A quote before '#' does not close: the comment needs a blank before it.
      {"quote_before_hash.cif", 2, 4, "unterminated quoted value"},
      {"unterminated_text_field.cif", 4, 1, "unterminated text field"},
      {"text_after_closing_semicolon.cif", 4, 2,
       "text after the ';' that closes the text field of line 3"},
      {"loop_short_row.cif", 2, 0,
       "3 columns (_h _k _l) holds 8 values, not a whole number of rows: its last row, from line "
       "8, has 2"},
      {"loop_without_values.cif", 2, 0, "a loop_ with no values (columns _h _k)"},
      {"loop_without_values_at_end.cif", 3, 0, "a loop_ with no values"},
      {"nested_loop.cif", 2, 0, "a loop_ with no data names"},
      {"value_without_name.cif", 3, 1, "a value with no data name before it: '2'"},
      {"duplicate_name.cif", 3, 1, "_CELL_LENGTH_A is given twice in data_a (first on line 2)"},
      {"duplicate_name_item_and_loop.cif", 5, 1, "_X is given twice in data_a"},
      {"duplicate_block.cif", 3, 1,
       "data_A is a second block of that code (the first is on line 1)"},
      {"duplicate_name_in_save_frame.cif", 4, 1, "_x is given twice in save_f"},
      {"data_without_code.cif", 1, 1, "data_ needs a block code"},
      {"global_block.cif", 1, 1, "global_ belongs to STAR"},
      {"stop_word.cif", 5, 1, "stop_ belongs to STAR"},
      {"reserved_word_value.cif", 2, 1, "_x has no value: found loop_"},
      {"reserved_prefix_value.cif", 2, 4, "'stop_it'"},
      {"name_without_value.cif", 2, 1, "_x has no value: found _y on line 3"},
      {"name_at_end.cif", 3, 1, "_x has no value: found the end of the text"},
      {"nested_save_frame.cif", 3, 1, "save_inner inside save_outer: save frames do not nest"},
      {"save_frame_not_closed.cif", 2, 0, "save_f is not closed by save_ before data_b"},
      {"save_end_without_frame.cif", 3, 1, "save_ with no save frame open"},
      {"item_before_block.cif", 1, 1, "_x before the first data_ block"},
      {"control_byte_in_quote.cif", 2, 6, "a control byte \\x01"},
      {"control_byte_in_comment.cif", 2, 8, "a control byte \\x07"},
      {"nul_byte.cif", 2, 6, "a control byte \\x00"},
      {"binary_bytes.cif", 3, 1, "a byte \\x89 that is not part of UTF-8 text"},
      {"latin1_in_quote.cif", 2, 14, "a byte \\xF6 that is not part of UTF-8"},
      {"not_utf8_in_comment.cif", 2, 3, "a byte \\xFF"},
      // The column counts characters: ü is the tenth.
      {"non_ascii_unquoted.cif", 2, 10, "a character beyond ASCII outside quotes"},
      {"dollar_value.cif", 2, 4, "cannot begin with '$'"},
      {"cif2_list.cif", 3, 4, "cannot begin with '[' or ']'"},
      {"lone_underscore_name.cif", 2, 1, "a data name needs a character after its '_'"},
  };
  for (const auto& c : cases) {
    const auto reading = read_document(fixture(c.file), c.file);
    // A fault leaves no document at all, so a caller cannot go on with the part read before it.
    EXPECT_FALSE(reading.document) << c.file;
    fixtures::expect_cif_error(reading.error, c);
  }
  // The name given to read_document is just a label for messages and need not be the file the text
  // came from. The whole form is name, line, column and message.
  EXPECT_EQ(read_document(fixture("unterminated_quote.cif"), "dir/u.cif").error->text(),
            "dir/u.cif:3:8: an unterminated quoted value: no closing ' followed by a blank on "
            "its line");
}

TEST(CifReader, SizesAreBoundedAndNestingDrivesNoDepth) {
  std::string loop = "data_big\nloop_ _a _b\n";
  for (int i = 0; i < 200000; ++i) loop += std::to_string(i) + " x\n";
  const Reading big = read_document(loop, "big.cif");
  ASSERT_TRUE(big.document);
  EXPECT_EQ(big.document->blocks[0].loops[0].row_count(), 200000u);
  EXPECT_EQ(big.document->blocks[0].loops[0].at(199999, 0).line, 200002u);

  const Reading values = read_document(loop, "big.cif", Limits{std::size_t{64} << 20, 1000});
  ASSERT_TRUE(values.error);
  EXPECT_EQ(values.error->line, 503u);  // the 1001st value
  EXPECT_NE(values.error->message.find("more than 1000 values"), std::string::npos);
  // This text breaks both limits, and the one on size is reported, so it is tested before the
  // values are counted.
  const Reading bytes = read_document(loop, "big.cif", Limits{1000, 1000});
  ASSERT_TRUE(bytes.error);
  EXPECT_NE(bytes.error->message.find("more than the 1000"), std::string::npos);

  std::string deep = "data_a\n";
  for (int i = 0; i < 100000; ++i) deep += "save_f" + std::to_string(i) + "\n";
  EXPECT_EQ(read_document(deep, "deep.cif").error->line, 3u);
  EXPECT_EQ(read_document("data_a\n" + std::string(300000, '\'') + "\n", "q.cif").error->line, 2u);
}

}  // namespace
}  // namespace latfit::cif_syntax
