#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tags/TagEditorModel.h"

using tags::TagEditorModel;

namespace
{

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(TagEditorModelTest, HistoriesReadOneEntryALine)
{
    QTemporaryDir dir;
    TagEditorModel model(dir.path());
    // Lines written by the older program carry no quotes: each is one entry,
    // commas and leading spaces included; a quoted line gives what is between.
    write(model.artistFilePath(), "Earth, Wind & Fire\r\nABC\n\"quoted \"x\"\"\r\n\r\n");
    // Shift_JIS from the older program.
    write(model.albumFilePath(), "\x93\xfa\x96\x7b\r\n  Two\r\n");
    ASSERT_TRUE(model.loadArtistHistory());
    ASSERT_TRUE(model.loadAlbumHistory());
    EXPECT_EQ(model.artistHistory(), QStringList({"Earth, Wind & Fire", "ABC", "quoted \"x\""}));
    EXPECT_EQ(model.albumHistory(), QStringList({"日本", "  Two"}));
}

TEST(TagEditorModelTest, MissingHistoryFilesAreCreatedEmpty)
{
    QTemporaryDir dir;
    TagEditorModel model(dir.path());
    ASSERT_TRUE(model.loadArtistHistory());
    ASSERT_TRUE(model.loadAlbumHistory());
    EXPECT_TRUE(QFile::exists(model.artistFilePath()));
    EXPECT_TRUE(QFile::exists(model.albumFilePath()));
    EXPECT_TRUE(model.artistHistory().isEmpty());
}

TEST(TagEditorModelTest, GenreEntriesAndSelection)
{
    EXPECT_EQ(TagEditorModel::genreEntry(0, QStringLiteral("Blues"), true), QStringLiteral("000 - Blues"));
    EXPECT_EQ(TagEditorModel::genreEntry(17, QStringLiteral("Rock"), false), QStringLiteral("Rock"));
    QTemporaryDir dir;
    TagEditorModel model(dir.path());
    QStringList entries;
    for (int i = 0; i < 256; ++i)
        entries << QString::number(i);
    model.setGenreEntries(entries);
    model.setGenreIndex(255);
    EXPECT_EQ(model.genreIndex(), 255);
    model.setGenreIndex(256); // no such entry: nothing selected
    EXPECT_EQ(model.genreIndex(), -1);
    model.setGenreIndex(3);
    QSignalSpy spy(&model, &TagEditorModel::genreIndexChanged);
    model.setGenreEntries(entries); // a refill leaves no selection
    EXPECT_EQ(model.genreIndex(), -1);
    EXPECT_EQ(spy.count(), 1);
}

TEST(TagEditorModelTest, GenreTextSelectsTheEntryThatReadsTheSame)
{
    QTemporaryDir dir;
    TagEditorModel model(dir.path());
    // With numbers shown "000 - Blues" is entry 0; with names alone it is no
    // entry and nothing is selected.
    for (const auto &[first, index] : {std::pair{"000 - Blues", 0}, std::pair{"Blues", -1}}) {
        model.setGenreEntries({QString::fromLatin1(first), QStringLiteral("x")});
        model.setGenreIndex(1);
        model.clearBoxes();
        EXPECT_EQ(model.genreText(), QStringLiteral("000 - Blues"));
        EXPECT_EQ(model.genreIndex(), index) << first;
    }
}
