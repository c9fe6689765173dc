#pragma once
// Files with tags built byte by byte, the way other programs wrote them, for the
// tag and conversion tests.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vbmp3.h"

namespace enginetest
{

inline std::string le32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

inline std::string riffChunk(const std::string &id, const std::string &payload)
{
    std::string s = id + le32(static_cast<uint32_t>(payload.size())) + payload;
    if (payload.size() & 1)
        s.push_back('\0');
    return s;
}

// A LIST/INFO chunk from (id, text bytes) pairs; each text gets its NUL.
inline std::string infoList(const std::vector<std::pair<std::string, std::string>> &fields)
{
    std::string body = "INFO";
    for (const auto &[id, bytes] : fields)
        body += riffChunk(id, id == "IID3" ? bytes : bytes + '\0');
    return riffChunk("LIST", body);
}

// RIFF form RMP3: data chunk = the MPEG bytes, then the given chunks.
inline std::string rmpFile(const std::string &mpeg, const std::string &after = {})
{
    const std::string body = "RMP3" + riffChunk("data", mpeg) + after;
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

// A 128-byte ID3v1.1 tag from raw field bytes.
inline std::string id3v1(const std::string &title, const std::string &artist, int genre = 255, int track = 0)
{
    auto field = [](const std::string &s, size_t n) { return (s + std::string(n, '\0')).substr(0, n); };
    std::string tag = "TAG" + field(title, 30) + field(artist, 30) + field("", 30) + field("", 4) +
                      field("", 28) + '\0' + static_cast<char>(track) + static_cast<char>(genre);
    return tag;
}

// An ID3v2.3 tag whose text frames are Latin-1 (encoding byte 0) with raw bytes.
inline std::string id3v23Latin1(const std::vector<std::pair<std::string, std::string>> &frames)
{
    std::string body;
    for (const auto &[id, bytes] : frames) {
        const std::string data = std::string(1, '\0') + bytes;
        const auto n = static_cast<uint32_t>(data.size());
        body += id;
        for (int shift : {24, 16, 8, 0})
            body.push_back(static_cast<char>((n >> shift) & 0xFF));
        body += std::string(2, '\0') + data;
    }
    const auto n = static_cast<uint32_t>(body.size());
    std::string head = "ID3\x03";
    head += std::string(2, '\0');
    for (int shift : {21, 14, 7, 0})
        head.push_back(static_cast<char>((n >> shift) & 0x7F));
    return head + body;
}

// A record filled the way the tag editor fills it: texts padded with spaces to
// the field's width (no NUL when the text fills it).
inline TagInfo paddedTag(const std::string &title, const std::string &artist, const std::string &album,
                         const std::string &year, const std::string &comment, int genre, int track)
{
    TagInfo tag{};
    auto put = [](char *field, size_t size, const std::string &text) {
        std::string s = text.substr(0, size);
        s.resize(size, ' ');
        std::copy(s.begin(), s.end(), field);
    };
    put(tag.Title, sizeof tag.Title, title);
    put(tag.Artist, sizeof tag.Artist, artist);
    put(tag.Album, sizeof tag.Album, album);
    put(tag.Year, sizeof tag.Year, year);
    put(tag.Comment, sizeof tag.Comment, comment);
    tag.GenreNumber = genre;
    tag.TrackNumber = track;
    return tag;
}

inline std::string pathIn(const QTemporaryDir &dir, const char *name)
{
    return QDir(dir.path()).filePath(QString::fromUtf8(name)).toStdString();
}

} // namespace enginetest
