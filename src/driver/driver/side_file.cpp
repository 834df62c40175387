/*
 * Puts a new file in place through a report channel and commit_reports, or removes the older one
 * when there is no text.
 */
#include "driver/side_file.hpp"

#include "driver/report_commit.hpp"

namespace latfit::driver {

void write_side_file(Files& files, const std::string& path,
                     const std::optional<std::string>& text) {
  if (!text) {
    files.remove(path);
    return;
  }
  const auto file = files.report(path);
  file->put(*text);
  commit_reports({file.get()});
}

void write_side_file(Files& files, const std::string& path, const SideFileWriter& write) {
  const auto file = files.report(path);
  // The channel creates nothing before its first record, so a false return leaves only the older
  // file to remove.
  if (!write([&file](std::string_view piece) { file->put(piece); })) {
    files.remove(path);
    return;
  }
  commit_reports({file.get()});
}

}  // namespace latfit::driver
