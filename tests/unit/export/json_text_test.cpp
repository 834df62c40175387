/*
 * Drives the JSON writer by hand, call by call, and compares the finished text to the character.
 * The tests cover the form of numbers, null for what is not finite together with the list of its
 * places, the escaping of strings, and whole values of the JSON library. Text is taken only after
 * the outermost array or object is closed.
 */
#include "json/json_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace latfit {
namespace {

// The number of digits depends on the argument's type: 0.1f and 0.1 both give 0.1, each by the
// precision of its own type.
TEST(JsonWriter, NumbersInTheShortestFormOfTheirOwnType) {
  const struct {
    float x;
    const char* want;
  } floats[] = {{0.1f, "0.1"}, {1.54056f, "1.54056"}, {90.0f, "90"},
                {-0.0f, "-0"}, {1e-5f, "1e-05"},      {3.4028235e38f, "3.4028235e+38"}};
  for (const auto& c : floats) {
    json::JsonWriter w;
    w.begin_array(json::JsonWriter::Layout::one_line);
    w.number(c.x);
    w.end_array();
    EXPECT_EQ(w.take(), std::string("[") + c.want + "]\n");
  }
  json::JsonWriter w;
  w.begin_array(json::JsonWriter::Layout::one_line);
  w.number(0.1);
  w.number(static_cast<double>(0.1f));  // a float promoted is not the float's shortest form
  w.integer(-2147483648LL);
  w.end_array();
  EXPECT_EQ(w.take(), "[0.1, 0.10000000149011612, -2147483648]\n");
}

// A null keeps the columns of a row in line, and its place is recorded as a JSON pointer.
TEST(JsonWriter, NotFiniteIsNullAndItsPlaceKept) {
  json::JsonWriter w;
  w.begin_object();
  w.key("fit").begin_object(json::JsonWriter::Layout::one_line);
  w.key("s").number(std::numeric_limits<float>::quiet_NaN());
  w.key("t").number(1.0f);
  w.end_object();
  w.key("rows").begin_array();
  w.begin_array(json::JsonWriter::Layout::one_line);
  w.number(1.0);
  w.number(-std::numeric_limits<double>::infinity());
  w.end_array();
  w.end_array();
  w.key("a/b~c").number(std::numeric_limits<double>::infinity());
  w.end_object();
  // Array places count from 0, and the finite 1.0 counts too, hence /rows/0/1. In a key, a pointer
  // writes the slash as ~1 and the tilde as ~0.
  const std::vector<std::string> want = {"/fit/s", "/rows/0/1", "/a~1b~0c"};
  EXPECT_EQ(w.not_finite(), want);
  EXPECT_EQ(w.take(),
            "{\n"
            "  \"fit\": {\"s\": null, \"t\": 1},\n"
            "  \"rows\": [\n"
            "    [1, null]\n"
            "  ],\n"
            "  \"a/b~c\": null\n"
            "}\n");
}

TEST(JsonWriter, StringsEscapedByTheLibrary) {
  json::JsonWriter w;
  w.begin_array(json::JsonWriter::Layout::one_line);
  w.string("say \"hi\"\\\n\x01\x7f");
  w.string("Über");
  w.string("\xff");              // not UTF-8: the caller decodes card text first
  w.string(std::string_view());  // empty with null data, which memcpy may not be given
  w.end_array();
  EXPECT_EQ(w.take(), "[\"say \\\"hi\\\"\\\\\\n\\u0001\x7f\", \"Über\", \"\xef\xbf\xbd\", \"\"]\n");
}

// An array of plain values stays on one line, while one that holds objects is opened out. The
// largest 64-bit unsigned number must keep all its digits, which a double could not hold.
TEST(JsonWriter, LibraryValuesBySameRules) {
  const auto extra = nlohmann::ordered_json::parse(
      R"({"z": 1, "list": [0.1, "x", null, true], "nested": [{"k": 18446744073709551615}], "empty": {}})");
  json::JsonWriter w;
  w.value(extra);
  EXPECT_EQ(w.take(),
            "{\n"
            "  \"z\": 1,\n"
            "  \"list\": [0.1, \"x\", null, true],\n"
            "  \"nested\": [\n"
            "    {\n"
            "      \"k\": 18446744073709551615\n"
            "    }\n"
            "  ],\n"
            "  \"empty\": {}\n"
            "}\n");

  json::JsonWriter n;
  n.begin_object();
  // A NaN inside a library value is recorded like one given to number().
  n.key("x").value(nlohmann::ordered_json(std::numeric_limits<double>::quiet_NaN()));
  n.end_object();
  EXPECT_EQ(n.not_finite(), std::vector<std::string>{"/x"});
}

}  // namespace
}  // namespace latfit
