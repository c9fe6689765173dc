// The tag functions of the C interface, over TagIO.
#include <cstdlib>
#include <cstring>

#include "EngineInternal.h"
#include "TagFields.h"
#include "TagIO.h"

namespace engine
{

// Any thread.
bool readFileTag(const std::string &path, TagInfo *tag)
{
    // A null record returns false without touching the last error; vbmp3_getFileTagInfoEX tests
    // for null beforehand and sets its own text.
    if (!tag)
        return false;
    std::string error;
    auto fields = TagIO::read(path, &error);
    if (!fields) {
        setLastError(error);
        return false;
    }
    // Cleared only after the read has succeeded, so a failed read leaves the caller's record as it
    // was. Zeroing the whole struct also requires TagInfo to stay plain data.
    std::memset(tag, 0, sizeof *tag);
    copyField(tag->Title, sizeof tag->Title, fields->title);
    copyField(tag->Artist, sizeof tag->Artist, fields->artist);
    copyField(tag->Album, sizeof tag->Album, fields->album);
    copyField(tag->Year, sizeof tag->Year, fields->year);
    copyField(tag->Comment, sizeof tag->Comment, fields->comment);
    copyField(tag->GenreName, sizeof tag->GenreName, fields->genre);
    tag->GenreNumber = fields->genreNumber;
    tag->TrackNumber = fields->track;
    return true;
}

} // namespace engine

namespace
{

// The name shown for a genre number the table has no name for.
constexpr const char *kUnknownGenre = "Unknown";

} // namespace

// Any thread.
extern "C" VBMP3_API int vbmp3_getGenre(TagInfo *tag)
{
    return engine::guarded([&]() -> int {
        if (!tag)
            return 0;
        const std::string name = engine::TagText::genreName(tag->GenreNumber);
        // The placeholder written here is the same constant vbmp3_setTagInfoEX compares against,
        // so a record filled here can be handed back for writing without storing it as a genre.
        engine::copyField(tag->GenreName, sizeof tag->GenreName, name.empty() ? kUnknownGenre : name);
        // The result depends on the number's range, not on whether a name was found: a nameless
        // number within 0..255 gives "Unknown" and 1, while 256 or -1 gives 0 with GenreName still
        // overwritten.
        return tag->GenreNumber >= 0 && tag->GenreNumber <= 255 ? 1 : 0;
    });
}

// Any thread.
extern "C" VBMP3_API int vbmp3_getFileTagInfoEX(const char *path, TagInfo *tag)
{
    return engine::guarded([&]() -> int {
        if (!path || !tag) {
            engine::setLastError("No file or record was given.");
            return 0;
        }
        return engine::readFileTag(path, tag) ? 1 : 0;
    });
}

// Any thread.
extern "C" VBMP3_API int vbmp3_setTagInfoEX(const char *path, const TagInfo *tag, int writeV1, int writeV2)
{
    return engine::guarded([&]() -> int {
        if (!path || !tag) {
            engine::setLastError("No file or record was given.");
            return 0;
        }
        engine::TagFields fields;
        fields.title = engine::fieldText(tag->Title, sizeof tag->Title);
        fields.artist = engine::fieldText(tag->Artist, sizeof tag->Artist);
        fields.album = engine::fieldText(tag->Album, sizeof tag->Album);
        fields.year = engine::fieldText(tag->Year, sizeof tag->Year);
        fields.comment = engine::fieldText(tag->Comment, sizeof tag->Comment);
        // A name handed in stands for a genre outside the table; the placeholder
        // that vbmp3_getGenre gives for such numbers is not a genre.
        fields.genre = engine::fieldText(tag->GenreName, sizeof tag->GenreName);
        // Only the name is dropped; the genre number still goes to the writer below.
        if (fields.genre == kUnknownGenre)
            fields.genre.clear();
        fields.genreNumber = tag->GenreNumber;
        // Negative track numbers become 0: -3 is passed on as 0, 7 as 7.
        fields.track = tag->TrackNumber > 0 ? tag->TrackNumber : 0;
        std::string error;
        if (!engine::TagIO::write(path, fields, writeV1 != 0, writeV2 != 0, &error)) {
            engine::setLastError(error);
            return 0;
        }
        return 1;
    });
}

// Any thread.
extern "C" VBMP3_API int vbmp3_writeReplayGain(const char *path, int trackGain, int trackPeak, int album,
                                               int albumGain, int albumPeak)
{
    return engine::guarded([&]() -> int {
        if (!path || !*path) {
            engine::setLastError("No file was given.");
            return 0;
        }
        // Gains are in hundredths and peaks in hundred-thousandths, so both upper limits come to
        // 64.0 after scaling. The album values are checked even when album is 0, so a caller
        // without them must still pass values in range, such as 0.
        if (std::abs(trackGain) > 6400 || std::abs(albumGain) > 6400 || trackPeak < 0 || albumPeak < 0 ||
            trackPeak > 6400000 || albumPeak > 6400000) {
            engine::setLastError("The ReplayGain values are out of range.");
            return 0;
        }
        engine::GainTags gains;
        // The floating-point divisors keep the fraction: -650 becomes -6.5, and a peak of 98765
        // becomes 0.98765.
        gains.trackGain = trackGain / 100.0;
        gains.trackPeak = trackPeak / 100000.0;
        // With album 0 the album members keep what GainTags starts with, and the two album
        // arguments go unused.
        if (album) {
            gains.albumGain = albumGain / 100.0;
            gains.albumPeak = albumPeak / 100000.0;
        }
        std::string error;
        if (!engine::TagIO::writeGains(path, gains, &error)) {
            engine::setLastError(error);
            return 0;
        }
        return 1;
    });
}
