#include "MpegDecoder.h"

#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>

#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>

#include "SoundFile.h"
#include "StreamFormat.h"

namespace engine
{

namespace
{

constexpr int kLayer3DecoderDelay = 529;
// Streams up to this size are scanned for their length at the open (a few
// milliseconds even from a slow disk); longer ones are not.
constexpr int64_t kScanAtOpenBytes = 1 << 20;

mpg123_ssize_t windowRead(void *handle, void *buffer, size_t bytes)
{
    auto *w = static_cast<MpegDecoder::Window *>(handle);
    if (w->stop && w->stop->load(std::memory_order_relaxed))
        return -1; // the decoder is closing: its length count is given up
    const int64_t left = w->end - w->start - w->pos;
    if (left <= 0)
        return 0;
    const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(bytes)));
    // Reposition only after a seek: a repositioned FILE drops its buffer.
    if (w->filePos != w->start + w->pos) {
        if (fseeko(w->file, w->start + w->pos, SEEK_SET) != 0)
            return -1;
        w->filePos = w->start + w->pos;
    }
    const size_t got = std::fread(buffer, 1, want, w->file);
    if (got == 0 && std::ferror(w->file))
        return -1;
    w->pos += static_cast<int64_t>(got);
    w->filePos += static_cast<int64_t>(got);
    return static_cast<mpg123_ssize_t>(got);
}

off_t windowSeek(void *handle, off_t offset, int whence)
{
    auto *w = static_cast<MpegDecoder::Window *>(handle);
    const int64_t size = w->end - w->start;
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target = w->pos + offset;
    else if (whence == SEEK_END)
        target = size + offset;
    if (target < 0 || target > size)
        return -1;
    w->pos = target;
    return static_cast<off_t>(target);
}

// The bit rate shown for the stream: the nominal rate of the first frame where
// the frames' bytes over their duration match it (a constant stream), else the
// stream's bytes over the track's length, so a VBR stream without a VBR header
// (mpg123 calls it CBR then) still shows the average it holds.
int averageBitRate(mpg123_handle *mh, const mpg123_frameinfo &first, int64_t streamBytes, long rate,
                   double seconds)
{
    int64_t audioBytes = streamBytes;
    long delay = -1;
    // The Xing/Info frame (there when mpg123 found the encoder's delay in it)
    // holds no sound.
    if (mpg123_getstate(mh, MPG123_ENC_DELAY, &delay, nullptr) == MPG123_OK && delay >= 0)
        audioBytes -= first.framesize + 4;
    const double frameSeconds = static_cast<double>(mpg123_framelength(mh)) * mpg123_spf(mh) / rate;
    if (seconds <= 0 || frameSeconds <= 0 || audioBytes <= 0)
        return first.bitrate;
    const double perFrameTime = audioBytes * 8.0 / frameSeconds / 1000.0;
    // A free-format header carries no rate: its frames' own rate stands for it.
    const int nominal = first.bitrate > 0 ? first.bitrate : static_cast<int>(perFrameTime + 0.5);
    if (std::abs(perFrameTime - nominal) <= 0.02 * nominal)
        return nominal;
    return static_cast<int>(audioBytes * 8.0 / seconds / 1000.0 + 0.5);
}

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

uint32_t bigEndian32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// What a layer III stream's first frame says of its length: an encoder's
// Xing or Info header (LAME writes one, with the encoder's delay and padding
// beside it), which mpg123 reads for the length it gives without a scan.
struct LengthHeader {
    int64_t frames = -1; // -1: no header with a frame count
    int64_t bytes = -1;  // the stream's size as the header gives it, -1: none
};

LengthHeader readLengthHeader(int fd, int64_t start, int64_t end)
{
    LengthHeader h;
    unsigned char b[64] = {};
    const int64_t want = std::min<int64_t>(sizeof b, end - start);
    if (want < 4 || pread(fd, b, static_cast<size_t>(want), start) != want)
        return h;
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0 || ((b[1] >> 1) & 3) != 1)
        return h; // no frame here, or not layer III: no such header
    const bool mpeg1 = ((b[1] >> 3) & 3) == 3;
    const bool mono = ((b[3] >> 6) & 3) == 3;
    const int at = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (at + 16 > want || (std::memcmp(b + at, "Xing", 4) != 0 && std::memcmp(b + at, "Info", 4) != 0))
        return h;
    const uint32_t flags = bigEndian32(b + at + 4);
    int next = at + 8;
    if (flags & 1) {
        h.frames = bigEndian32(b + next);
        next += 4;
    }
    if (flags & 2)
        h.bytes = bigEndian32(b + next);
    return h;
}

// The header is taken for the length only when its size matches the
// stream's within 1% (as mpg123 itself judges it): a stream of several
// encodings joined end to end keeps the first one's header, which counts the
// first part alone.
bool headerGivesLength(const LengthHeader &h, int64_t streamBytes)
{
    if (h.frames <= 0)
        return false;
    return h.bytes < 0 || std::llabs(h.bytes - streamBytes) * 100 <= streamBytes;
}

// A layer III decoder puts out 529 frames of its own delay first. With a
// trustworthy encoder tag mpg123 removes them along with the encoder's
// delay and padding; without one (or with one whose counts are false) it
// removes nothing, and the decoder's own delay is removed here.
int ownDecoderDelay(mpg123_handle *mh, off_t length)
{
    mpg123_frameinfo first{};
    if (mpg123_info(mh, &first) == MPG123_OK && first.layer == 3 &&
        length == static_cast<off_t>(mpg123_framelength(mh)) * mpg123_spf(mh) && length > kLayer3DecoderDelay)
        return kLayer3DecoderDelay;
    return 0;
}

// The encoder's delay and padding and the song's own length in frames as the
// iTunes gapless comment gives them: an ID3v2 comment described "iTunSMPB"
// whose text is hexadecimal fields, the second to fourth of which these are.
// Encoders that write no LAME header may write it instead. frames -1: none.
struct CommentedGap {
    int64_t delay = 0;
    int64_t padding = 0;
    int64_t frames = -1;
};

bool hexField(const std::string &text, int64_t limit, int64_t *value)
{
    if (text.empty() || text.size() > 16)
        return false;
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 16);
    if (*end != '\0' || v < 0 || v > limit)
        return false;
    *value = v;
    return true;
}

// Read through a descriptor of its own: the decoder's stream keeps its place.
CommentedGap readCommentedGap(const std::string &path)
{
    CommentedGap gap;
    std::string ignored;
    const std::optional<SoundFile> own = SoundFile::open(path, &ignored);
    if (!own)
        return gap;
    TagLib::FileStream stream(own->duplicate(), true);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid() || !file.hasID3v2Tag())
        return gap;
    for (TagLib::ID3v2::Frame *frame : file.ID3v2Tag()->frameList("COMM")) {
        const auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame);
        if (!comment || comment->description() != "iTunSMPB")
            continue;
        std::istringstream fields(comment->text().to8Bit());
        std::string flags, delay, padding, frames;
        CommentedGap read;
        // A delay or padding beyond a few seconds is no encoder's.
        if (fields >> flags >> delay >> padding >> frames && hexField(delay, 1 << 18, &read.delay) &&
            hexField(padding, 1 << 18, &read.padding) && hexField(frames, INT64_MAX / 2, &read.frames) &&
            read.frames > 0)
            return read;
        return gap;
    }
    return gap;
}

// Quiet, gapless, tags skipped (the tag reader handles them; a damaged tag
// must not cost memory here), and a bounded search for sync after damage.
void configure(mpg123_handle *mh)
{
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0);
    mpg123_param(mh, MPG123_RESYNC_LIMIT, 16384, 0);
    mpg123_format_none(mh);
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

std::mutex hooksMutex;
MpegDecoder::LengthCountHooks &lengthCountHooks()
{
    static MpegDecoder::LengthCountHooks hooks;
    return hooks;
}

} // namespace

std::unique_ptr<MpegDecoder> MpegDecoder::open(const std::string &path, int64_t start, int64_t end,
                                               std::string *error)
{
    initLibrary();
    std::unique_ptr<MpegDecoder> d(new MpegDecoder);
    std::optional<SoundFile> file = SoundFile::open(path, error);
    if (!file)
        return nullptr;
    d->window_.file = file->releaseAsStream();
    d->window_.start = start;
    d->window_.end = end;
    d->window_.stop = &d->stopCount_;
    if (!d->window_.file) {
        *error = "The file cannot be opened: " + path;
        return nullptr;
    }
    // A buffer of our own: given none, the C library keeps to one disk block.
    d->fileBuffer_.resize(64 * 1024);
    std::setvbuf(d->window_.file, d->fileBuffer_.data(), _IOFBF, d->fileBuffer_.size());
    int err = MPG123_OK;
    d->handle_ = mpg123_new(nullptr, &err);
    if (!d->handle_) {
        *error = "The MPEG decoder cannot start.";
        return nullptr;
    }
    mpg123_handle *mh = d->handle_;
    configure(mh);
    if (mpg123_replace_reader_handle(mh, windowRead, windowSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &d->window_) != MPG123_OK) {
        *error = "The MPEG stream cannot be opened: " + path;
        return nullptr;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1) {
        *error = "The file holds no MPEG audio frames: " + path;
        return nullptr;
    }
    if (const std::string refusal = StreamFormat::refusal(rate, channels); !refusal.empty()) {
        *error = refusal;
        return nullptr;
    }
    // Keep the first frame's format for the whole stream: a later frame with
    // another channel count is converted to it rather than changing the layout.
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels, MPG123_ENC_FLOAT_32);
    // The length. A short stream is scanned here, as it always was: the scan
    // takes a moment. A longer one takes it from the encoder's header when
    // that matches the stream's size; else it is estimated from the size
    // (scaled by the header's, or over the first frame) and the stream is
    // scanned on a thread of its own, which the first read or seek waits for,
    // so the open never reads the whole file.
    const int64_t streamBytes = end - start;
    off_t length = 0;
    bool counting = false;
    if (streamBytes <= kScanAtOpenBytes) {
        mpg123_scan(mh);
        length = mpg123_length(mh);
    } else {
        const LengthHeader header = readLengthHeader(fileno(d->window_.file), start, end);
        length = mpg123_length(mh);
        counting = !headerGivesLength(header, streamBytes);
        if (counting && header.bytes > 0 && length > 0)
            length = static_cast<off_t>(static_cast<double>(length) * static_cast<double>(streamBytes) /
                                        static_cast<double>(header.bytes));
    }
    d->skip_ = ownDecoderDelay(mh, length);
    mpg123_frameinfo first{};
    mpg123_info(mh, &first);
    long lameDelay = -1;
    const bool lameHeader =
        mpg123_getstate(mh, MPG123_ENC_DELAY, &lameDelay, nullptr) == MPG123_OK && lameDelay >= 0;
    // Without a LAME header, a layer III stream may carry the encoder's delay
    // and padding in the iTunes comment: the song is its own frames after the
    // decoder's and the encoder's delay, as many as the comment counts, at
    // the start and after any seek.
    const CommentedGap gap = first.layer == 3 && !lameHeader ? readCommentedGap(path) : CommentedGap{};
    const int64_t decoded = counting ? -1 : static_cast<int64_t>(length);
    if (gap.frames > 0 && (decoded < 0 || kLayer3DecoderDelay + gap.delay + gap.frames <= decoded)) {
        d->skip_ = kLayer3DecoderDelay + static_cast<int>(gap.delay);
        d->limit_ = gap.frames;
        length = static_cast<off_t>(gap.frames);
        counting = false; // the comment gives the length
    } else {
        length -= d->skip_;
    }
    if (length <= 0 || (!counting && !d->seek(0))) {
        *error = "The MPEG stream has no decodable length: " + path;
        return nullptr;
    }
    d->info_.channels = channels;
    d->info_.sampleRate = static_cast<int>(rate);
    d->info_.totalFrames = length;
    d->info_.bitRateKbps = averageBitRate(mh, first, end - start, rate, static_cast<double>(length) / rate);
    if (counting) {
        MpegDecoder *self = d.get();
        d->counter_ = std::thread([self] { self->countLength(); });
    }
    return d;
}

void MpegDecoder::setLengthCountHooks(LengthCountHooks hooks)
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    lengthCountHooks() = std::move(hooks);
}

// The counting thread: the decoder's own handle is scanned, so that it
// decodes and seeks as after a scan at the open, and is left at the start.
void MpegDecoder::countLength()
{
    LengthCountHooks hooks;
    {
        std::lock_guard<std::mutex> lock(hooksMutex);
        hooks = lengthCountHooks();
    }
    if (hooks.beforeCount)
        hooks.beforeCount();
    if (!stopCount_.load() && mpg123_scan(handle_) == MPG123_OK && !stopCount_.load()) {
        const off_t length = mpg123_length(handle_);
        skip_ = ownDecoderDelay(handle_, length);
        if (length - skip_ > 0)
            counted_.store(length - skip_);
    }
    mpg123_seek(handle_, static_cast<off_t>(skip_), SEEK_SET);
    if (hooks.afterCount)
        hooks.afterCount();
}

void MpegDecoder::waitForCount()
{
    if (counter_.joinable())
        counter_.join();
}

int64_t MpegDecoder::totalFrames() const
{
    const int64_t counted = counted_.load();
    return counted >= 0 ? counted : info_.totalFrames;
}

MpegDecoder::~MpegDecoder()
{
    stopCount_.store(true);
    if (counter_.joinable())
        counter_.join();
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }
    if (window_.file)
        std::fclose(window_.file);
}

long MpegDecoder::read(float *interleaved, long maxFrames)
{
    waitForCount();
    const size_t frameBytes = sizeof(float) * info_.channels;
    auto *out = reinterpret_cast<unsigned char *>(interleaved);
    size_t filled = 0;
    int idle = 0; // calls without progress; bounded so damage can never spin
    if (limit_ >= 0)
        maxFrames = static_cast<long>(std::clamp<int64_t>(limit_ - position_, 0, maxFrames));
    const size_t want = frameBytes * static_cast<size_t>(maxFrames);
    while (filled < want && idle < 8) {
        size_t done = 0;
        const int r = mpg123_read(handle_, out + filled, want - filled, &done);
        filled += done;
        idle = done > 0 ? 0 : idle + 1;
        if (r == MPG123_NEW_FORMAT || r == MPG123_OK)
            continue;
        if (r == MPG123_DONE)
            break;
        // A damaged stream ends where the damage cannot be skipped.
        if (filled == 0)
            return -1;
        break;
    }
    position_ += static_cast<int64_t>(filled / frameBytes);
    return static_cast<long>(filled / frameBytes);
}

bool MpegDecoder::seek(int64_t frame)
{
    waitForCount();
    if (mpg123_seek(handle_, static_cast<off_t>(frame + skip_), SEEK_SET) < 0)
        return false;
    position_ = frame;
    return true;
}

} // namespace engine
