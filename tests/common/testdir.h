// Test helpers: a fresh temporary directory per test, made current for its duration.
#pragma once

#include <string>

class TempDir {
  public:
    TempDir();  // creates a directory under $TMPDIR and changes into it
    ~TempDir(); // changes back and removes the directory with its content
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    std::string old_cwd_;
};

// Source and build folders, from the environment the test runner sets.
std::string source_dir(void);
std::string binary_dir(void);

// Whole content of a file ("" when it cannot be read), and writing one.
std::string read_file(const std::string &path);
bool write_file(const std::string &path, const std::string &bytes);
