// A folder written without ever following a link in it: every name is opened relative to
// the folder's own descriptor with O_NOFOLLOW, and every file is written under a name of its
// own beside it (".NAME.new", made with O_EXCL) and then renamed into place, so nothing
// outside the folder is reached and a file is there whole or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace demo {

class SafeFolder {
public:
    SafeFolder() = default;
    ~SafeFolder();
    SafeFolder(SafeFolder&& other) noexcept;
    SafeFolder& operator=(SafeFolder&& other) noexcept;
    SafeFolder(const SafeFolder&) = delete;
    SafeFolder& operator=(const SafeFolder&) = delete;

    // The folder at the path (made, with its parents, when missing).
    bool open(const std::filesystem::path& path, std::string& error);
    // The folder of that name in this one, made when missing. A link there is an error.
    bool sub(const std::string& name, SafeFolder& folder, std::string& error) const;

    enum class Entry { missing, file, other };
    Entry entry(const std::string& name) const;
    bool empty() const;
    // The names in the folder, "." and ".." left out.
    std::vector<std::string> names() const;
    // The bytes of a regular file of that name; false when there is none.
    bool read(const std::string& name, std::string& bytes) const;
    // A new file: false with a reason when the name is taken or the write fails.
    bool create(const std::string& name, const std::string& bytes, int mode, std::string& error) const;
    // The file of that name, whatever it was, becomes these bytes (a link there is replaced,
    // never followed).
    bool replace(const std::string& name, const std::string& bytes, int mode, std::string& error) const;
    // Renames an entry of this folder to a name that is free; false with a reason otherwise.
    bool rename(const std::string& from, const std::string& to, std::string& error) const;
    // Removes the folder of that name in this one with the files in it; true when it is gone.
    bool removeFolder(const std::string& name) const;

    const std::filesystem::path& path() const { return path_; }
    // The name a file is written under before it is renamed into place.
    static std::string freshName(const std::string& name);

private:
    int descriptor_ = -1;

    bool writeFresh(const std::string& fresh, const std::string& shown, const std::string& bytes, int mode,
                    std::string& error) const;
    void removeFiles() const;

    std::filesystem::path path_;
};

}  // namespace demo
