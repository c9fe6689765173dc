/*
 * Presents a sound file to libsndfile as a row of segments: header bytes built in memory, followed
 * by a range of the real file. Making a view checks the file and lays out these segments; opening
 * it then hands libsndfile a set of callbacks that read and seek across them by one shared
 * position. For WAVE and AIFF input, the decoder meets just the chunks copied here, with sizes
 * that agree. The open runs on its own thread under a time budget, and a thread that overruns is
 * put to sleep at a later callback while it keeps the view alive.
 */
#include "SoundView.h"

#include <sndfile.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

#include "EngineThreads.h"
#include "RiffFile.h"

namespace engine
{

namespace
{

// The containers libsndfile is shown whole: their readers are not the RIFF
// and IFF ones that loop on damaged chunks.
const char *const kWholeMagics[] = {"fLaC", "OggS", ".snd", "caff", "wvpk"};

// The chunk header takes the size before padding: a 17-byte fmt is announced as 17 and stored as
// 18.
std::string padded(std::string bytes)
{
    if (bytes.size() & 1)
        bytes.push_back('\0');
    return bytes;
}

// Where an open that was given up waits: for ever, asleep. The mutex and
// condition are never destroyed, so a parked thread outlives nothing it uses.
[[noreturn]] void parkForEver()
{
    static auto *mutex = new std::mutex;
    static auto *never = new std::condition_variable;
    std::unique_lock<std::mutex> lock(*mutex);
    // Nothing notifies this condition, so the loop is there for spurious wakeups.
    for (;;)
        never->wait(lock);
}

} // namespace

std::shared_ptr<SoundView> SoundView::make(const std::string &path, std::string *error)
{
    std::optional<SoundFile> file = SoundFile::open(path, error);
    if (!file)
        return nullptr;
    return make(std::move(*file), error);
}

// The view must be owned by a shared_ptr, since open() calls shared_from_this().
std::shared_ptr<SoundView> SoundView::make(SoundFile file, std::string *error)
{
    std::shared_ptr<SoundView> view(new SoundView(std::move(file)));
    if (!view->build(error))
        return nullptr;
    return view;
}

// Segments join without gaps and in rising order of start, which the binary search in read()
// relies on. The file offset stays unset here; read() takes a negative one to mean that the data
// is in bytes.
void SoundView::addBytes(std::string bytes)
{
    Segment s;
    s.start = size_;
    // Taken before the move below, after which the string's length can no longer be relied on.
    s.length = static_cast<int64_t>(bytes.size());
    s.bytes = std::move(bytes);
    size_ += s.length;
    segments_.push_back(std::move(s));
}

void SoundView::addRange(int64_t offset, int64_t length)
{
    Segment s;
    s.start = size_;
    s.fileOffset = offset;
    s.length = length;
    size_ += length;
    segments_.push_back(std::move(s));
}

bool SoundView::build(std::string *error)
{
    char magic[4] = {};
    if (file_.size() < 4 || !file_.readExactly(0, magic, 4)) {
        *error = "The file holds no sound this player can decode.";
        return false;
    }
    const std::string head(magic, 4);
    for (const char *whole : kWholeMagics) {
        if (head == whole) {
            addRange(0, file_.size());
            return true;
        }
    }
    std::optional<RiffFile> riff = RiffFile::scan(file_, error);
    if (!riff) {
        *error = "The file holds no sound this player can decode.";
        // This replaces whatever message the scan left.
        return false;
    }
    const auto read = [&](const RiffChunk &c, std::string *out) {
        out->assign(static_cast<size_t>(c.size), '\0');
        if (!file_.readExactly(static_cast<int64_t>(c.dataOffset), out->data(), out->size())) {
            *error = "The file cannot be read.";
            return false;
        }
        return true;
    };
    // The size field has 32 bits, so larger values are clamped rather than wrapped. The byte order
    // follows the source file.
    const auto header = [&](const char *id, uint64_t size) {
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu));
        return riff->bigEndian ? RiffFile::chunkHeaderBigEndian(id, n) : RiffFile::chunkHeader(id, n);
    };

    const bool rf64 = riff->magic == "RF64";
    if ((riff->magic == "RIFF" || riff->magic == "RIFX" || rf64) && riff->form == "WAVE") {
        const std::optional<RiffFile::WaveSound> sound = riff->waveSound(error);
        if (!sound)
            return false;
        if (sound->formatTag == 0x50 || sound->formatTag == 0x55) {
            // MPEG audio: the engine's own MPEG decoder reads it.
            *error = "The WAV file holds MPEG audio.";
            return false;
        }
        std::string fmt, fact;
        if (!read(*sound->fmt, &fmt) || (sound->fact && !read(*sound->fact, &fact)))
            return false;
        // The data header has to come last in body, because the file range with the samples is
        // appended right behind it.
        std::string body = header("fmt ", fmt.size()) + padded(fmt);
        if (sound->fact)
            body += header("fact", fact.size()) + padded(fact);
        if (!rf64) {
            // The sound as far as the file holds it, and no further than RIFF can say.
            const uint64_t room = 0xFFFFFFFFu - (4 + body.size() + 8);
            // The RIFF size counts the form type (4), body and the data header (8). With a 16-byte
            // fmt and no fact, body is 24 bytes, so room is 4294967295 - 36 = 4294967259; longer
            // data is cut there so that the outer size still fits.
            const uint64_t dataBytes = std::min<uint64_t>(sound->data->size, room);
            body += header("data", dataBytes);
            addBytes(riff->magic + header("RIFF", 4 + body.size() + dataBytes).substr(4) + "WAVE" + body);
            addRange(static_cast<int64_t>(sound->data->dataOffset), static_cast<int64_t>(dataBytes));
            return true;
        }
        // RF64: the sizes the view has, in a ds64 chunk of its own.
        body += header("data", 0xFFFFFFFFu);
        const uint64_t dataBytes = sound->data->size;
        std::string ds64;
        // The low half goes first, in little-endian order.
        const auto put64 = [&ds64](uint64_t v) {
            RiffFile::appendUint32(&ds64, static_cast<uint32_t>(v & 0xFFFFFFFFu));
            RiffFile::appendUint32(&ds64, static_cast<uint32_t>(v >> 32));
        };
        // Counts the form type, the whole ds64 chunk and body, which by now includes the data
        // header. With a 16-byte fmt and no fact that is 4 + 36 + 32 = 72, plus the data.
        put64(4 + (8 + 28) + body.size() + dataBytes);
        put64(dataBytes);
        put64(0); // frames: libsndfile counts them from the data and the format
        // An empty table of further chunk sizes; it brings the payload to 8 + 8 + 8 + 4 = 28
        // bytes.
        RiffFile::appendUint32(&ds64, 0);
        // substr(4) drops the name from the header and keeps its size field. The 0xFFFFFFFF there
        // and in the data header tells the reader to take the real size from ds64.
        addBytes("RF64" + header("RF64", 0xFFFFFFFFu).substr(4) + "WAVE" + header("ds64", 28) + ds64 + body);
        addRange(static_cast<int64_t>(sound->data->dataOffset), static_cast<int64_t>(dataBytes));
        return true;
    }
    if (riff->magic == "FORM" && (riff->form == "AIFF" || riff->form == "AIFC")) {
        const RiffChunk *comm = riff->find("COMM");
        const RiffChunk *ssnd = riff->find("SSND");
        const RiffChunk *fver = riff->form == "AIFC" ? riff->find("FVER") : nullptr;
        // 18 bytes are the fixed COMM fields, and the upper bound limits what read() allocates.
        // SSND starts with two 4-byte fields ahead of the samples, hence at least 8.
        if (!comm || comm->truncated || comm->size < 18 || comm->size > 4096 || !ssnd || ssnd->size < 8) {
            *error = "The AIFF file holds no sound this player can decode.";
            return false;
        }
        std::string commBytes, fverBytes;
        // An FVER of another size is left out of the view and does not fail the build.
        if (!read(*comm, &commBytes) || (fver && fver->size == 4 && !read(*fver, &fverBytes)))
            return false;
        std::string body;
        if (!fverBytes.empty())
            body += header("FVER", 4) + fverBytes;
        body += header("COMM", commBytes.size()) + padded(commBytes);
        const uint64_t room = 0xFFFFFFFFu - (4 + body.size() + 8);
        const uint64_t soundBytes = std::min<uint64_t>(ssnd->size, room);
        body += header("SSND", soundBytes);
        addBytes("FORM" + header("FORM", 4 + body.size() + soundBytes).substr(4) + riff->form + body);
        // The range starts at the SSND payload, so its offset and block size fields reach the
        // decoder unchanged.
        addRange(static_cast<int64_t>(ssnd->dataOffset), static_cast<int64_t>(soundBytes));
        return true;
    }
    *error = "The file holds no sound this player can decode.";
    return false;
}

int64_t SoundView::read(void *out, int64_t count)
{
    parkIfGivenUp();
    auto *p = static_cast<unsigned char *>(out);
    int64_t done = 0;
    // Finds the first segment that starts after pos_, then steps back to the one holding it. With
    // segments starting at 0 and 44, position 50 gives the second one, 6 bytes in.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), pos_,
                               [](int64_t pos, const Segment &s) { return pos < s.start; });
    if (it != segments_.begin())
        --it;
    for (; it != segments_.end() && done < count && pos_ < size_; ++it) {
        const int64_t inSegment = pos_ - it->start;
        // Passes over a segment of length zero, such as an empty data range.
        if (inSegment < 0 || inSegment >= it->length)
            continue;
        const int64_t n = std::min(count - done, it->length - inSegment);
        int64_t got = n;
        if (it->fileOffset < 0)
            std::memcpy(p + done, it->bytes.data() + inSegment, static_cast<size_t>(n));
        else
            got = static_cast<int64_t>(
                file_.readInto(it->fileOffset + inSegment, p + done, static_cast<size_t>(n)));
        done += got;
        pos_ += got;
        if (got < n)
            break; // the file is shorter than when it was opened
    }
    return done;
}

// A decoder stuck in a loop cannot be stopped from outside, so its thread is caught here when it
// calls back. The call does not return once either flag is set, and open() clears neither, so a
// view given up stays that way.
void SoundView::parkIfGivenUp() const
{
    if (stall_.load())
        TestHooks::soundOpenStalled = true;
    if (stall_.load() || givenUp_.load())
        parkForEver();
}

int64_t SoundView::budgetMilliseconds() const
{
    // The division comes first, so whole steps of 32 MiB count: 100 MiB gives 2000 + 3 * 1000 =
    // 5000 ms, and anything below 32 MiB gives 2000.
    return 2000 + size_ / (32ll << 20) * 1000;
}

SF_VIRTUAL_IO &SoundView::virtualIo()
{
    // One table serves all views, as the user pointer says which view is meant.
    static SF_VIRTUAL_IO io = {
        [](void *user) -> sf_count_t {
            const auto *v = static_cast<SoundView *>(user);
            v->parkIfGivenUp();
            return v->size_;
        },
        [](sf_count_t offset, int whence, void *user) -> sf_count_t {
            auto *v = static_cast<SoundView *>(user);
            v->parkIfGivenUp();
            const int64_t target = whence == SEEK_SET   ? offset
                                   : whence == SEEK_CUR ? v->pos_ + offset
                                                        : v->size_ + offset;
            // A negative target leaves the position as it was. One past the end is accepted, and
            // read() then returns 0.
            if (target < 0)
                return -1;
            v->pos_ = target;
            return target;
        },
        [](void *buffer, sf_count_t count, void *user) -> sf_count_t {
            return count <= 0 ? 0 : static_cast<SoundView *>(user)->read(buffer, count);
        },
        [](const void *, sf_count_t, void *) -> sf_count_t { return 0; },
        [](void *user) -> sf_count_t { return static_cast<SoundView *>(user)->pos_; },
    };
    return io;
}

// The returned handle is the caller's to close. It holds a plain pointer to this view, so the
// caller must keep the view until then.
SNDFILE *SoundView::open(SF_INFO *info, std::string *error)
{
    // Shared by both threads and held by shared_ptr, because the opener may outlive this call.
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool givenUp = false;
        SNDFILE *file = nullptr;
        SF_INFO info{};
    };
    pos_ = 0;
    if (TestHooks::stallSoundOpen.exchange(false))
        stall_ = true;
    auto pending = std::make_shared<Pending>();
    std::shared_ptr<SoundView> self = shared_from_this();
    const auto run = [self, pending] {
        SF_INFO local{};
        SNDFILE *file = sf_open_virtual(&virtualIo(), SFM_READ, &local, self.get());
        // The mutex settles who owns the handle: if the wait ended first, this thread closes it;
        // otherwise open() returns it.
        std::lock_guard<std::mutex> lock(pending->mutex);
        if (pending->givenUp) {
            if (file)
                sf_close(file);
            return;
        }
        pending->file = file;
        pending->info = local;
        pending->finished = true;
        pending->done.notify_all();
    };
    std::thread opener;
    try {
        opener = startThread(run);
    } catch (const std::system_error &) {
        run(); // no thread to spare: the open runs here, without its budget
    }
    std::unique_lock<std::mutex> lock(pending->mutex);
    // The predicate also covers an open that finished before the wait began, including one run on
    // this thread.
    if (!pending->done.wait_for(lock, std::chrono::milliseconds(budgetMilliseconds()),
                                [&] { return pending->finished; })) {
        // The open is left to its thread, which parks at its next read.
        pending->givenUp = true;
        // Pending's flag decides what happens to a late result, while this one makes the callbacks
        // park.
        givenUp_ = true;
        lock.unlock();
        // Joining could wait for ever on a parked thread, and destroying a joinable std::thread
        // ends the program.
        opener.detach();
        *error = "The file is not a sound file this player can decode: its decoder did not open it in time.";
        return nullptr;
    }
    lock.unlock();
    if (opener.joinable())
        opener.join();
    *info = pending->info;
    if (!pending->file)
        *error = "The file is not a sound file this player can decode.";
    return pending->file;
}

} // namespace engine
