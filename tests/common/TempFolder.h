#pragma once
// A fresh folder per test, used as XDG_CONFIG_HOME while the test runs.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

namespace zel::test {

class TTempFolder {
public:
    TTempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("zel-settings-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            oldXdg_ = old;
        setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    }
    ~TTempFolder() {
        if (oldXdg_)
            setenv("XDG_CONFIG_HOME", oldXdg_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    static void Write(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Names in the folder, to see that no temporary file is left behind.
    std::size_t EntryCount(const std::filesystem::path& folder) const {
        std::size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder))
            ++n;
        return n;
    }

private:
    std::filesystem::path path_;
    std::optional<std::string> oldXdg_;
};

} // namespace zel::test
