#pragma once

#include "support/ReadFile.h"
#include "support/ScopedEnv.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A fresh, empty settings folder for one test: VELMORA_HOME points at a new
// folder under the build tree's temporary area while the object lives.
class TestHome {
public:
    TestHome() : path_(MakeFolder()), home_("VELMORA_HOME", path_) {}
    ~TestHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(File(name), std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string& name) const { return ReadFile(File(name)); }

private:
    static std::string MakeFolder() {
        std::string base = std::string(VELMORA_BINARY_DIR) + "/test-homes";
        ::mkdir(base.c_str(), 0700);
        std::string pattern = base + "/home-XXXXXX";
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }

    std::string path_;
    ScopedEnv home_;
};
