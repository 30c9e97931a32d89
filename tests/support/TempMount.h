#pragma once

#include <QStringList>

#include <string>

// A file system mounted for one test on a folder of its fixture (tmpfs, or a bind mount of
// another folder), unmounted when the object goes. Mounting needs a privilege the machine
// may refuse: check `mounted()` and skip with `refusal()` as the message.
class TempMount {
public:
    // A tmpfs on `where` (an existing, empty folder).
    static TempMount tmpfs(const std::string &where);
    // `source` shown again on `where`.
    static TempMount bind(const std::string &source, const std::string &where);
    // A fresh ext4 volume of `megabytes` in the file `image`, through a loop device, on
    // `where`, made with `options` for mkfs.ext4 ("-I 128": inodes too small for a birth
    // time). Needs root, a free loop device and mkfs.ext4.
    static TempMount ext4(const std::string &image, const std::string &where, int megabytes,
                          const QStringList &options = {});

    TempMount() = default; // nothing mounted
    TempMount(TempMount &&other) noexcept;
    TempMount &operator=(TempMount &&) = delete;
    ~TempMount();

    bool mounted() const { return mounted_; }
    const std::string &refusal() const { return refusal_; }

private:
    TempMount(const std::string &where, const char *source, const char *type, unsigned long flags);

    std::string where_;
    bool mounted_ = false;
    std::string refusal_;
};

// What a walk must skip or count once, in a fixture: a tmpfs on `pseudo` holding one file of
// `bytes` bytes, and `source` mounted again on `again` (folders that exist). `declarePseudo`
// installs a mount-table double that calls the tmpfs a pseudo file system.
class WalkHazards {
public:
    WalkHazards(const std::string &pseudo, const std::string &source, const std::string &again, size_t bytes);

    bool ready() const { return pseudo_.mounted() && bind_.mounted(); }
    const std::string &refusal() const { return pseudo_.mounted() ? bind_.refusal() : pseudo_.refusal(); }
    void declarePseudo() const;

private:
    std::string pseudoPath_;
    TempMount pseudo_;
    TempMount bind_;
};
