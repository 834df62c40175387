// Report files keep every record, in order, however the records fall against the buffer;
// input files give back every byte and refuse what they cannot read. (How a report replaces
// the old one is in report_file_test.cpp.)
#include <gtest/gtest.h>
#include <unistd.h>  // for getpid

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/files.hpp"
#include "driver/report_commit.hpp"
#include "driver/report_file.hpp"
#include "records/failure.hpp"

namespace latfit::driver {
namespace {

namespace fs = std::filesystem;

struct DiskFilesTest : testing::Test {
  void SetUp() override {
    // One folder a process and test: the tests of this file may run side by side.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("latfit-disk-" + std::to_string(getpid()) + "-" + test->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const char* name) const { return (dir / name).string(); }
  std::string contents(const char* name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
};

TEST_F(DiskFilesTest, ReportKeepsRecordsAcrossTheBufferAndBeyondIt) {
  // Records of 33 bytes run across the buffer's edges; one record is larger than the
  // buffer. Until it is put in place, the path keeps the old report.
  const std::string line(31, 'x');
  const std::string huge(200000, 'y');
  for (const Temporary temporary : {Temporary::unnamed, Temporary::named}) {
    SCOPED_TRACE(temporary == Temporary::unnamed ? "unnamed" : "named");
    { std::ofstream(dir / "A.KVO", std::ios::binary) << "OLD\r\n"; }
    std::string want;
    ReportFile report(path("A.KVO"), temporary);
    for (int i = 0; i < 3000; ++i) {
      const std::string record = line.substr(0, static_cast<std::size_t>(i % 31)) + "\r\n";
      report.put(record);
      want += record;
      if (i == 1000) {
        report.put(huge);
        want += huge;
      }
    }
    EXPECT_EQ(contents("A.KVO"), "OLD\r\n");
    commit_reports({&report});
    EXPECT_EQ(contents("A.KVO"), want);
  }
}

TEST_F(DiskFilesTest, InputFilesReadEveryByteAndRefuseDirectories) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7);
  {
    std::ofstream out(dir / "IN.KVI", std::ios::binary);
    out << bytes;
  }
  fs::create_directory(dir / "DIR.KVI");

  DiskFiles files;
  // Refused, with the system's reason for the message that names the file.
  const struct {
    std::string path;
    int error;
  } refused[] = {
      {path("MISSING.KVI"), ENOENT},
      {path("DIR.KVI"), EISDIR},
      {path("IN.KVI") + std::string(1, '\0') + "x", EINVAL},
  };
  for (const auto& r : refused) {
    int error = 0;
    EXPECT_EQ(files.open_for_reading(r.path, error), nullptr) << r.path;
    EXPECT_EQ(error, r.error) << r.path;
  }
  int error = 0;
  MemoryFiles memory;
  EXPECT_EQ(memory.open_for_reading("MISSING.KVI", error), nullptr);
  EXPECT_EQ(error, ENOENT);

  const auto in = files.open_for_reading(path("IN.KVI"));
  ASSERT_NE(in, nullptr);
  std::string got;
  char chunk[4096];
  while (const std::size_t n = in->read(chunk, sizeof chunk)) got.append(chunk, n);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(in->read(chunk, sizeof chunk), 0u);
}

TEST_F(DiskFilesTest, AReadThatFailsIsAFileLayerFailureNotTheEndOfTheFile) {
  // Reading this process's memory at offset 0 fails with EIO: an address nothing maps.
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  DiskFiles files;
  const auto in = files.open_for_reading("/proc/self/mem");
  ASSERT_NE(in, nullptr);
  char chunk[64];
  try {
    (void)in->read(chunk, sizeof chunk);
    ADD_FAILURE() << "the read should have failed";
  } catch (const records::FileLayerError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "/proc/self/mem: the file cannot be read: " + std::string(std::strerror(EIO)));
  }
}

}  // namespace
}  // namespace latfit::driver
