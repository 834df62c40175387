// The faults of a CIF reader as its tests expect them: a file, where, and the words.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "cif_syntax/error.hpp"

namespace latfit::fixtures {

struct ExpectedCifError {
  const char* file;
  std::size_t line, column;  // 0: none named
  const char* words;         // somewhere in the message
};

inline void expect_cif_error(const std::optional<cif_syntax::Error>& error,
                             const ExpectedCifError& expected) {
  ASSERT_TRUE(error) << expected.file;
  EXPECT_EQ(error->file, expected.file);
  EXPECT_EQ(error->line, expected.line) << expected.file << ": " << error->message;
  EXPECT_EQ(error->column, expected.column) << expected.file << ": " << error->message;
  EXPECT_NE(error->message.find(expected.words), std::string::npos)
      << expected.file << ": " << error->message;
}

}  // namespace latfit::fixtures
