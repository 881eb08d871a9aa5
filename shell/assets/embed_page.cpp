// Build-time tool: embed_page <dist-dir> <out.cpp> writes the page table of the built page.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "shell/assets/page_reader.h"
#include "shell/assets/table_source.h"

namespace {

int report(const std::string& message) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  return 1;
}

// Written beside the target and renamed over it, so an interrupted build never leaves a
// half-written table that a later build would take as up to date.
shell::Status write_whole(const std::filesystem::path& out, const std::string& text) {
  const std::filesystem::path temporary = out.string() + ".tmp";
  std::error_code ec;
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
      std::filesystem::remove(temporary, ec);
      return shell::fail(temporary.string() + ": cannot write");
    }
  }
  std::filesystem::rename(temporary, out, ec);
  if (ec) {
    const std::string reason = ec.message();
    std::filesystem::remove(temporary, ec);
    return shell::fail(out.string() + ": cannot write: " + reason);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_page <dist-dir> <out.cpp>\n");
    return 2;
  }
  const std::filesystem::path dist = argv[1];
  const std::filesystem::path out = argv[2];

  shell::Result<shell::PageContents> page = shell::read_page(dist);
  if (!page) return report(page.error().describe());

  const shell::Status written = write_whole(out, shell::render_table_source(*page));
  if (!written) return report(written.error().describe());
  return 0;
}
