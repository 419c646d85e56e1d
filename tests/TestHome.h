#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A fresh, empty Windows directory for one test: VELMORA_HOME points at a new
// folder under the build tree's temporary area while the object lives.
class TestHome {
public:
    TestHome() {
        std::string base = std::string(VELMORA_BINARY_DIR) + "/test-homes";
        ::mkdir(base.c_str(), 0700);
        std::string pattern = base + "/home-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        const char* old = std::getenv("VELMORA_HOME");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        ::setenv("VELMORA_HOME", path_.c_str(), 1);
    }
    ~TestHome() {
        if (hadOld_)
            ::setenv("VELMORA_HOME", old_.c_str(), 1);
        else
            ::unsetenv("VELMORA_HOME");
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
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
    std::string old_;
    bool hadOld_ = false;
};
