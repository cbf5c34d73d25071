/*
 * Copies the test library to a path, creating missing folders first and replacing a file already
 * there.
 */
#include "tests/setup/InstallFixture.h"

#include <filesystem>

namespace snvsetup {

void InstallFixture::PutLibrary(const std::string& path) const {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::copy_file(SNVSETUP_TEST_LIBRARY, path, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace snvsetup
