/*
 * Opens a fixture library by path, looks up its symbols and maps addresses back to the file that
 * contains them. It also covers the failures: an unknown symbol, a closed library, a missing file
 * and addresses that belong to no library.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/library/SharedLibrary.h"

namespace platform {
namespace {

const std::string kFixture = SONVEL_LIBRARY_FIXTURE;

TEST(SharedLibrary, FindsAnExportAndItsLibrary) {
  SharedLibrary library;
  std::string problem;
  ASSERT_TRUE(library.Open(kFixture, problem)) << problem;
  auto answer = reinterpret_cast<int (*)()>(library.Symbol("SonvelFixtureAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library.Symbol("NoSuchExport"), nullptr);
  // The expected path is canonical because the build may pass the fixture's path with links or
  // relative parts in it.
  EXPECT_EQ(LibraryPathOf(reinterpret_cast<const void*>(answer)), std::filesystem::canonical(kFixture).string());
  // Closing may unmap the code behind answer, so the call and the path lookup have to come first.
  library.Close();
  EXPECT_FALSE(library.IsOpen());
  EXPECT_EQ(library.Symbol("SonvelFixtureAnswer"), nullptr);
}

TEST(SharedLibrary, AMissingLibraryExplainsItself) {
  SharedLibrary library;
  std::string problem;
  EXPECT_FALSE(library.Open("/nonexistent/libnothing.so", problem));
  EXPECT_NE(problem.find("libnothing.so"), std::string::npos) << problem;
  EXPECT_FALSE(library.IsOpen());
}

TEST(SharedLibrary, PathOfAnAddressOutsideEveryLibraryIsEmpty) {
  EXPECT_EQ(LibraryPathOf(nullptr), "");
  int onTheStack = 0;
  EXPECT_EQ(LibraryPathOf(&onTheStack), "");
  // The test program itself contains this function.
  EXPECT_FALSE(LibraryPathOf(reinterpret_cast<const void*>(&LibraryPathOf)).empty());
}

}  // namespace
}  // namespace platform
