// Malformed descriptions are refused with a message naming the fault and where it is.
#include <gtest/gtest.h>

#include <stdexcept>

#include "format/format.hpp"

namespace latfit::format {
namespace {

// The outcome of building a Format becomes one string, either the text of the
// std::invalid_argument or "accepted", so a single comparison checks both. An exception of another
// type is not caught here and fails the calling test.
std::string parse_failure(const char* description) {
  try {
    Format format(description);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "accepted";
}

// Positions count characters of the description from 1. A fault found at the end is placed one
// past the last character: "(1X,I4" has six characters, so its missing ')' is reported at
// character 7.
TEST(FormatParse, MalformedDescriptions) {
  struct {
    const char* description;
    const char* want;
  } cases[] = {
      {"1X,I4)", "character 1: a format description begins with '('"},
      {"", "character 1: a format description begins with '('"},
      {"(1X,I4", "character 7: the closing ')' is missing"},
      {"(1X,2(I4)", "character 10: the closing ')' is missing"},
      {"(1X,I4))", "character 8: text after the closing ')'"},
      {"(,I4)", "character 2: an element is missing before ','"},
      {"(1X,,I4)", "character 5: an element is missing before ','"},
      {"(1X,)", "character 5: an element is missing before ')'"},
      {"(1X I4)", "character 5: a ',' is missing before this element"},
      {"(I)", "character 3: I needs a width"},
      {"(F10)", "character 5: F10 needs '.' and a digit count"},
      {"(E13.)", "character 6: a digit count is missing after '.'"},
      {"(I0)", "character 3: a width must be at least 1"},
      {"(0I4)", "character 2: a repeat count must be at least 1"},
      {"(X)", "character 2: X needs a count before it"},
      {"(0X)", "character 2: the count of X must be at least 1"},
      {"(H)", "character 2: H needs a count before it"},
      {"(5HABC)", "character 2: the text of 5H runs past the end"},
      {"('ABC)", "character 2: the quoted text has no closing apostrophe"},
      {"(2'AB')", "character 2: a quoted text takes no count"},
      {"(15,I4)", "character 2: a number must be followed by an element"},
      {"(1X,Q4)", "character 5: unknown element 'Q'"},
      {"(1X,\"A\")", "character 5: unknown element '\"'"},
      {"(I99999999999)", "character 3: the number is larger than 1000000"},
      {"(1X,I4", "character 7: the closing ')' is missing"},
  };
  for (const auto& c : cases) {
    // The description is quoted in the message exactly as given, without escaping, even when it
    // contains a double quote itself as (1X,"A") does.
    EXPECT_EQ(parse_failure(c.description),
              "format description \"" + std::string(c.description) + "\", " + c.want);
  }
}

TEST(FormatParse, NestingIsBounded) {
  // Thirty-two levels is the deepest nesting accepted, and the outermost pair counts as one of
  // them.
  std::string deep = std::string(32, '(') + "I1" + std::string(32, ')');
  EXPECT_EQ(parse_failure(deep.c_str()), "accepted");
  // One more pair makes 33 levels. The opening parentheses fill characters 1 to 33, so the
  // position in the message is that of the first one over the limit.
  deep = "(" + deep + ")";
  EXPECT_EQ(parse_failure(deep.c_str()),
            "format description \"" + deep + "\", character 33: parentheses nested too deeply");
}

TEST(FormatParse, EveryFormTheProgramUsesIsAccepted) {
  // Adjacent string pieces are joined into one description, and an H count runs across the join.
  // Changing a text means changing its count too: 17H covers the leading blank and the 16
  // characters of "REFLECTIONS READ".
  for (const char* description : {
           "(1X,I4,17H REFLECTIONS READ)",
           "(a40)",
           "(A80)",
           "(1H ,3X,1HH,4X,1HK,4X,1HL,3X,10H2THETA-OBS,2X,11H2THETA-TRUE,2X,11H2THETA-CALC,1X,"
           "12HDELTA-2THETA,1X,12HE.S.D.2THETA,1X,12HDELTA/E.S.D.,8X,5HD-OBS,7X,6HD-CALC/)",
           "(6(1X,E13.6),8X,6F7.4)",
           "(3I4,5(2X,F10.3))",
           "(1X,14HVECTORS IN A**,I2,69H  -- A, B, C, COSA, COSB, COSC, ALPHA, BETA, GAMMA, AND "
           "THEIR E.S.D-S/9F14.6/9F14.6/44HVARIANCE-COVARIANCE AND CORRELATION MATRICES)",
       }) {
    EXPECT_EQ(parse_failure(description), "accepted") << description;
  }
}

}  // namespace
}  // namespace latfit::format
