#pragma once
// What libsndfile is shown of a sound file. The engine walks the file's chunks
// itself (RiffFile) and hands the library a clean file of its own making: for
// a WAV the RIFF header, `fmt `, `fact` where there is one and `data`; for an
// AIFF the FORM header, `FVER` (AIFC), `COMM` and `SSND`. No LIST, ID3 or
// unknown chunk ever reaches the library, so no damaged one can make its open
// loop. The other containers libsndfile reads, known by their magic, are shown
// as they are; anything else is refused before the library sees it.
//
// And no open can hold its caller for ever: the library's open runs on a
// thread of its own, and one that has not returned within its budget is given
// up as a failure of that file (the thread is parked, so it neither spins nor
// touches what the caller owns).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SoundFile.h"

struct sf_private_tag;
struct SF_VIRTUAL_IO;
struct SF_INFO;

namespace engine
{

class SoundView : public std::enable_shared_from_this<SoundView>
{
  public:
    // Null with *error set when the file cannot be read or holds no sound
    // libsndfile is given. Any thread.
    static std::shared_ptr<SoundView> make(const std::string &path, std::string *error);
    static std::shared_ptr<SoundView> make(SoundFile file, std::string *error);

    // Opens libsndfile for reading over the view, at its start; null with
    // *error set when the library refuses it or has not opened it within the
    // budget. One open handle at a time per view. Any thread.
    sf_private_tag *open(SF_INFO *info, std::string *error);

    // How long an open of this view may take: two seconds, and one more for
    // every 32 MiB the view holds.
    int64_t budgetMilliseconds() const;

    int64_t fileSize() const { return file_.size(); }
    int64_t size() const { return size_; }

  private:
    // A part of the view: bytes of its own, or a range of the file.
    struct Segment {
        int64_t start = 0; // in the view
        std::string bytes;
        int64_t fileOffset = -1; // -1: the bytes above
        int64_t length = 0;
    };

    explicit SoundView(SoundFile file) : file_(std::move(file)) {}
    bool build(std::string *error);
    void addBytes(std::string bytes);
    void addRange(int64_t offset, int64_t length);
    int64_t read(void *out, int64_t count);
    void parkIfGivenUp() const;
    static ::SF_VIRTUAL_IO &virtualIo();

    SoundFile file_;
    std::vector<Segment> segments_;
    int64_t size_ = 0;
    int64_t pos_ = 0;
    std::atomic<bool> givenUp_{false};
    std::atomic<bool> stall_{false};
};

} // namespace engine
