/*
 * Tests the file helpers inside a TempDir: atomic writes with permissions and no leftover
 * temporary file, failure when writing into a missing folder, folder creation, sizes and removal,
 * and the documents path setting with path joining.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/base/Files.h"

using namespace platform;

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  std::string path = dir.file("config.dat");
  ASSERT_TRUE(writeFileAtomic(path, "первый", 0600));
  // The explicit length keeps the bytes after the embedded NUL.
  ASSERT_TRUE(writeFileAtomic(path, std::string("второй\0с нулём", 25), 0600));
  EXPECT_EQ(readFile(path), std::string("второй\0с нулём", 25));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only the target may be in the folder, so no temporary file is left behind.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "config.dat");
  }
  EXPECT_EQ(entries, 1);
  ASSERT_TRUE(writeFileAtomic(dir.file("open.txt"), "", 0644));
  ASSERT_EQ(::stat(dir.file("open.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // An empty write still makes a file, of size 0.
  EXPECT_EQ(fileSize(dir.file("open.txt")), 0);
}

TEST(Files, AtomicWriteIntoAMissingFolderFails) {
  TempDir dir;
  EXPECT_FALSE(writeFileAtomic(dir.file("no/such/file"), "x"));
  // The failed write creates no part of the missing path.
  EXPECT_FALSE(fileExists(dir.file("no")));
}

TEST(Files, FoldersAndRemoval) {
  std::string kept;
  {
    TempDir dir;
    kept = dir.path();
    ASSERT_TRUE(isDirectory(kept));
    ASSERT_TRUE(makeDirectories(dir.file("a/b/c")));
    ASSERT_TRUE(writeFileAtomic(dir.file("a/b/c/f"), "x"));
    EXPECT_TRUE(fileExists(dir.file("a/b/c/f")));
    EXPECT_FALSE(isDirectory(dir.file("a/b/c/f")));
    EXPECT_EQ(fileSize(dir.file("a/b/c/f")), 1);
    // A missing file reports a size of -1.
    EXPECT_EQ(fileSize(dir.file("missing")), -1);
    EXPECT_TRUE(removeFile(dir.file("a/b/c/f")));
    EXPECT_TRUE(removeFile(dir.file("a/b/c/f")));  // already gone is fine
    EXPECT_FALSE(readFile(dir.file("a/b/c/f")).has_value());
    EXPECT_FALSE(readFile(dir.file("a")).has_value());  // a folder is not a file
    EXPECT_TRUE(removeTree(dir.file("a")));
    EXPECT_FALSE(fileExists(dir.file("a")));
  }
  // Leaving the block destroys the TempDir, which removes its folder.
  EXPECT_FALSE(fileExists(kept));  // the temporary folder goes with its object
}

TEST(Files, DocumentsPathAndJoin) {
  std::string saved = documentsPath();
  setDocumentsPath("/tmp/docs");
  EXPECT_EQ(documentsPath(), "/tmp/docs");
  // The documents path is a process-wide setting, so it is put back for other tests.
  setDocumentsPath(saved);
  EXPECT_EQ(joinPath("/a", "b.db3"), "/a/b.db3");
  EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
  // A slash is added only when needed, and an empty base gives the name alone.
  EXPECT_EQ(joinPath("", "b"), "b");
}
