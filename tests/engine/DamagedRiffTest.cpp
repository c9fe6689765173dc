// Damaged RIFF and AIFF files never hold the engine: every open, tag write and
// conversion of them ends (played or refused), the engine answers other calls
// while an open is under way, and the libraries print nothing on the way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "EngineThreads.h"
#include "PlaybackHelpers.h"
#include "RiffFile.h"
#include "TestSupport.h"

namespace enginetest
{
namespace
{

// A call that does not end within this is taken as a hang. It is no measure
// of speed: each call here ends in milliseconds when the engine is sound.
constexpr auto kWatchdog = std::chrono::seconds(60);

// Runs work on a thread of its own; false when it has not ended within the
// watchdog (the thread is then left behind, the test failed).
bool ends(const std::function<void()> &work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([work, done] {
        work();
        done->set_value();
    }).detach();
    return finished.wait_for(kWatchdog) == std::future_status::ready;
}

std::string le32(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

std::string chunk(const char *id, const std::string &payload)
{
    std::string c = std::string(id, 4) + le32(static_cast<uint32_t>(payload.size())) + payload;
    if (payload.size() & 1)
        c.push_back('\0');
    return c;
}

std::string riff(const std::string &chunks)
{
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// 16-bit stereo at 44.1 kHz.
std::string fmtChunk()
{
    std::string f;
    f += std::string("\x01\x00\x02\x00", 4);
    f += le32(44100) + le32(44100 * 4);
    f += std::string("\x04\x00\x10\x00", 4);
    return chunk("fmt ", f);
}

constexpr int kFrames = 1000;

std::string dataChunk()
{
    std::string samples;
    for (int i = 0; i < kFrames * 2; ++i) {
        const auto v = static_cast<int16_t>((i % 50) * 400 - 10000);
        samples.push_back(static_cast<char>(v & 0xFF));
        samples.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return chunk("data", samples);
}

// A complete LIST/INFO chunk whose sub-chunk `id` claims `size` bytes. With an
// id libsndfile does not know and a size of 0xFFFFFFF4 to 0xFFFFFFF8 its own
// open loops for ever on this.
std::string lyingList(const char *id, uint32_t size)
{
    const std::string body = "INFO" + std::string(id, 4) + le32(size) + std::string(24, '\0');
    return "LIST" + le32(static_cast<uint32_t>(body.size())) + body;
}

// A well-formed INFO list, for cutting.
std::string goodList()
{
    return chunk("LIST", "INFO" + chunk("INAM", std::string("Title\0", 6)) +
                             chunk("IART", std::string("Artist\0", 7)) +
                             chunk("ICMT", std::string("A comment\0", 10)));
}

enum class Expect { Plays, Refused };

struct MadeFile {
    std::string name;
    std::string bytes;
    Expect expect;
};

void PrintTo(const MadeFile &made, std::ostream *out)
{
    *out << made.name;
}

std::vector<MadeFile> madeFiles()
{
    std::vector<MadeFile> files;
    const std::string sound = fmtChunk() + dataChunk();
    char name[64];
    for (const char *id : {"ZZZZ", "INAM"}) {
        for (uint64_t size = 0xFFFFFFF0u; size <= 0xFFFFFFFFu; ++size) {
            std::snprintf(name, sizeof name, "list_sub_chunk_%s_size_%08llx", id,
                          static_cast<unsigned long long>(size));
            files.push_back({name, riff(sound + lyingList(id, static_cast<uint32_t>(size))), Expect::Plays});
        }
    }
    // The RIFF size claims the whole list; the file ends inside it.
    const std::string list = goodList();
    const std::string whole = riff(sound + list);
    for (size_t cut = 1; cut < list.size(); ++cut) {
        std::snprintf(name, sizeof name, "list_cut_at_byte_%zu", cut);
        files.push_back({name, whole.substr(0, whole.size() - list.size() + cut), Expect::Plays});
    }
    files.push_back({"lying_list_before_fmt", riff(lyingList("ZZZZ", 0xFFFFFFF8u) + sound), Expect::Plays});
    files.push_back({"no_fmt_only_a_lying_list", riff(lyingList("ZZZZ", 0xFFFFFFF7u)), Expect::Refused});
    files.push_back({"no_fmt_only_data", riff(dataChunk() + goodList()), Expect::Refused});
    files.push_back({"data_before_fmt", riff(dataChunk() + fmtChunk()), Expect::Refused});
    files.push_back({"fmt_cut_short", riff(fmtChunk().substr(0, 8 + 10)), Expect::Refused});
    return files;
}

class MadeRiffTest : public EngineTest, public ::testing::WithParamInterface<MadeFile>
{
};

// Played to the end within the watchdog; the frames heard, or -1 when refused.
long playsFrames(const std::string &file)
{
    long frames = -2;
    const bool ended = ends([&] {
        TrackInfo info{};
        if (!ok(vbmp3_open(file.c_str(), &info))) {
            frames = -1;
            return;
        }
        vbmp3_play();
        frames = waitForState(0) ? vbmp3_getTotalSamples() : -3;
        vbmp3_close();
    });
    return ended ? frames : -4;
}

TEST_P(MadeRiffTest, OpensTagsAndEncodesOrIsRefusedWithoutHanging)
{
    const MadeFile &made = GetParam();
    const std::string file = path("made.wav");
    ASSERT_TRUE(writeBytes(file, made.bytes));
    const long frames = playsFrames(file);
    ASSERT_NE(frames, -4) << "the open or the playback never ended";
    if (made.expect == Expect::Refused) {
        EXPECT_EQ(frames, -1);
        EXPECT_FALSE(lastError().empty());
    } else {
        EXPECT_EQ(frames, kFrames) << lastError();
    }

    TagInfo tag{};
    std::strcpy(tag.Title, "Written");
    tag.GenreNumber = -1;
    int written = 0;
    ASSERT_TRUE(ends([&] { written = vbmp3_setTagInfoEX(file.c_str(), &tag, 1, 1); }))
        << "the tag write never ended";
    int settings[4] = {};
    int encodable = 0;
    ASSERT_TRUE(ends([&] { encodable = vbmp3_encodeOpen(file.c_str(), settings); }))
        << "the encode open never ended";
    if (made.expect == Expect::Refused) {
        EXPECT_FALSE(ok(written));
        EXPECT_FALSE(ok(encodable));
        EXPECT_EQ(readBytes(file), made.bytes) << "a refused tag write changed the file";
        return;
    }
    ASSERT_TRUE(ok(written)) << lastError();
    EXPECT_TRUE(ok(encodable)) << lastError();
    // The rewritten file is whole: every chunk within it, no list that lies
    // about its sub-chunks, the RIFF size that of the file.
    std::string walkError;
    const std::optional<engine::RiffFile> walked = engine::RiffFile::scan(file, &walkError);
    ASSERT_TRUE(walked) << walkError;
    for (const engine::RiffChunk &c : walked->chunks)
        EXPECT_FALSE(c.truncated || c.damagedList || c.unsized) << c.id;
    const std::string rewritten = readBytes(file);
    EXPECT_EQ(rewritten.substr(4, 4), le32(static_cast<uint32_t>(rewritten.size() - 8)));
    ASSERT_FALSE(walked->chunks.empty());
    const engine::RiffChunk &last = walked->chunks.back();
    EXPECT_EQ(last.dataOffset + last.size + (last.size & 1), rewritten.size());
    // It reads back its tag and still plays all of its sound.
    TagInfo back{};
    ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(file.c_str(), &back)));
    EXPECT_STREQ(back.Title, "Written");
    EXPECT_EQ(playsFrames(file), kFrames);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MadeRiffTest, ::testing::ValuesIn(madeFiles()),
                         [](const auto &info) { return info.param.name; });

// RF64 goes through the same walk: a lying LIST before or after the data
// (its size in the ds64 chunk) leaves the sound playable and encodable.
TEST_F(EngineTest, AnRf64WithALyingListPlaysAndEncodes)
{
    const std::string samples = dataChunk().substr(8);
    const auto put64 = [](uint64_t v) {
        return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32));
    };
    for (const bool listFirst : {false, true}) {
        SCOPED_TRACE(listFirst ? "list before the data" : "list after the data");
        const std::string list = lyingList("ZZZZ", 0xFFFFFFF6u);
        const std::string data = "data" + le32(0xFFFFFFFFu) + samples;
        const std::string rest = fmtChunk() + (listFirst ? list + data : data + list);
        const std::string ds64 = "ds64" + le32(28) + put64(4 + 36 + rest.size()) + put64(samples.size()) +
                                 put64(kFrames) + le32(0);
        const std::string file = path(listFirst ? "first.rf64" : "after.rf64");
        ASSERT_TRUE(writeBytes(file, "RF64" + le32(0xFFFFFFFFu) + "WAVE" + ds64 + rest));
        EXPECT_EQ(playsFrames(file), kFrames) << lastError();
        int settings[4] = {};
        int encodable = 0;
        ASSERT_TRUE(ends([&] { encodable = vbmp3_encodeOpen(file.c_str(), settings); }));
        EXPECT_TRUE(ok(encodable)) << lastError();
    }
}

// An AIFF whose trailing chunk claims far more than the file holds, after a
// marker chunk whose size lies: its sound plays all the same.
TEST_F(EngineTest, AnAiffWithLyingChunksPlaysItsSound)
{
    const std::string made = path("made.aiff");
    ASSERT_TRUE(
        writeSndfile(made, toneSamples(440, 0.25, 44100, 2), 44100, 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    std::string bytes = readBytes(made);
    const auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF),
                           static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
    };
    bytes += "MARK" + be32(10) + std::string("\x00\x01\x00\x01\x00\x00\x00\x00\xFF\xF0", 10);
    bytes += "ANNO" + be32(0xFFFFFFF0u) + "cut";
    bytes.replace(4, 4, be32(static_cast<uint32_t>(bytes.size() - 8)));
    const std::string file = path("lying.aiff");
    ASSERT_TRUE(writeBytes(file, bytes));
    EXPECT_EQ(playsFrames(file), 11025) << lastError();
}

// While a decoder's open does not return, the engine answers every other call;
// the open is given up after its budget as a failure of that file, and the
// next file opens.
TEST_F(EngineTest, AnOpenThatNeverReturnsIsGivenUpAndHoldsNoOtherCall)
{
    const std::string tone = path("tone.wav");
    ASSERT_TRUE(writeToneWav(tone, 440, 0.3));
    engine::TestHooks::soundOpenStalled = false;
    engine::TestHooks::stallSoundOpen = true;
    auto opened = std::make_shared<std::promise<int>>();
    std::future<int> result = opened->get_future();
    std::thread([tone, opened] {
        TrackInfo info{};
        opened->set_value(vbmp3_open(tone.c_str(), &info));
    }).detach();
    ASSERT_TRUE(ends([] {
        while (!engine::TestHooks::soundOpenStalled.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    })) << "the open never began";
    // The open is stalled now: these calls take the engine's lock.
    ASSERT_TRUE(ends([] {
        int position = 0;
        vbmp3_getState(&position);
        vbmp3_setSoftVolume(100, 100);
        vbmp3_reload();
    })) << "the engine's lock was held by the open";
    ASSERT_EQ(result.wait_for(kWatchdog), std::future_status::ready) << "the stalled open was never given up";
    EXPECT_FALSE(ok(result.get()));
    EXPECT_NE(lastError().find("did not open it in time"), std::string::npos) << lastError();
    EXPECT_EQ(playsFrames(tone), static_cast<long>(0.3 * 44100));
}

// The shared fixtures and the inputs that once broke the engine, each on a
// copy of its own (a tag write must never touch the shared files).
class FoundFilesTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        const QString fixtures = testsupport::fixturesDir();
        if (fixtures.isEmpty()) {
            if (testsupport::fixturesRequired())
                FAIL() << testsupport::fixturesMissing();
            GTEST_SKIP() << testsupport::fixturesMissing();
        }
        for (const QString &folder : {fixtures, fixtures + "/found"}) {
            for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
                const QString copy = dir.filePath(f.fileName());
                ASSERT_TRUE(QFile::copy(f.filePath(), copy));
                QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
                copies.push_back(copy.toStdString());
            }
        }
        ASSERT_FALSE(copies.empty());
    }

    // Opens, plays, converts and tag-writes one file, each step within the watchdog.
    void exercise(const std::string &file)
    {
        SCOPED_TRACE(file);
        ASSERT_NE(playsFrames(file), -4) << "the open or the playback never ended";
        TrackInfo info{};
        int opened = 0;
        ASSERT_TRUE(ends([&] { opened = vbmp3_open(file.c_str(), &info); }));
        const std::string decoded = file + ".decoded.wav";
        ASSERT_TRUE(ends([&] {
            if (ok(vbmp3_decodeWave(decoded.c_str())))
                waitForConversionEnd();
        })) << "the decode conversion never ended";
        vbmp3_close();
        int settings[4] = {};
        const std::string encoded = file + ".encoded.mp3";
        ASSERT_TRUE(ends([&] {
            if (ok(vbmp3_encodeOpen(file.c_str(), settings)) && ok(vbmp3_encodeStart(encoded.c_str())))
                waitForConversionEnd();
        })) << "the encode never ended";
        TagInfo tag{};
        std::strcpy(tag.Title, "Found");
        tag.GenreNumber = -1;
        ASSERT_TRUE(ends([&] { vbmp3_setTagInfoEX(file.c_str(), &tag, 1, 1); }))
            << "the tag write never ended";
        ASSERT_TRUE(ends([&] {
            TagInfo back{};
            vbmp3_getFileTagInfoEX(file.c_str(), &back);
        })) << "the tag read never ended";
        (void)opened;
    }

    static void waitForConversionEnd()
    {
        int percent = 0;
        while (vbmp3_getConvertState(&percent) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    std::vector<std::string> copies;
};

TEST_F(FoundFilesTest, EachOpensPlaysConvertsAndTakesATagOrIsRefusedWithoutHanging)
{
    for (const std::string &file : copies)
        exercise(file);
    // The engine goes on: the next file opens and plays.
    const std::string tone = path("tone.wav");
    ASSERT_TRUE(writeToneWav(tone, 440, 0.3));
    EXPECT_EQ(playsFrames(tone), static_cast<long>(0.3 * 44100));
}

TEST_F(FoundFilesTest, TheWavesWithoutAFmtChunkAreRefusedAtOnceAndTheLyingListPlays)
{
    const auto copyOf = [&](const char *name) {
        for (const std::string &c : copies)
            if (QFileInfo(QString::fromStdString(c)).fileName() == QLatin1String(name))
                return c;
        return std::string();
    };
    const std::string noFmt = copyOf("list-info-28.wav");
    const std::string lying = copyOf("list-info-size-fffffff8.wav");
    ASSERT_FALSE(noFmt.empty());
    ASSERT_FALSE(lying.empty());
    EXPECT_EQ(playsFrames(noFmt), -1);
    TagInfo tag{};
    std::strcpy(tag.Title, "Found");
    tag.GenreNumber = -1;
    int written = 1;
    ASSERT_TRUE(ends([&] { written = vbmp3_setTagInfoEX(noFmt.c_str(), &tag, 1, 1); }));
    EXPECT_FALSE(ok(written));
    // 4 000 bytes of 16-bit PCM.
    EXPECT_EQ(playsFrames(lying), 1000) << lastError();
}

// Everything the engine does with the shared fixtures and the found files,
// with the process's stderr caught in a file: the libraries say nothing.
TEST_F(FoundFilesTest, TheLibrariesWriteNothingOnStderr)
{
    const std::string caught = path("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    ASSERT_GE(saved, 0);
    const int into = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(into, 0);
    ASSERT_GE(::dup2(into, 2), 0);
    ::close(into);
    for (const std::string &file : copies)
        exercise(file);
    for (const MadeFile &made : madeFiles()) {
        if (made.name != "list_cut_at_byte_13" && made.name != "list_sub_chunk_ZZZZ_size_fffffff6" &&
            made.name.find("no_fmt") == std::string::npos)
            continue;
        const std::string file = path(made.name + ".wav");
        ASSERT_TRUE(writeBytes(file, made.bytes));
        exercise(file);
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(readBytes(caught), "");
}

} // namespace
} // namespace enginetest
