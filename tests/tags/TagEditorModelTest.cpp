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

TEST(TagEditorModelTest, HistoriesSplitAtCommasAndDropLeadingSpaces)
{
    QTemporaryDir dir;
    TagEditorModel model(dir.path());
    write(model.artistFilePath(), "Earth, Wind\r\nABC\nquoted \"x\"\r\n");
    // Shift_JIS from the older program.
    write(model.albumFilePath(), "\x93\xfa\x96\x7b\r\n  Two\r\n");
    ASSERT_TRUE(model.loadArtistHistory());
    ASSERT_TRUE(model.loadAlbumHistory());
    EXPECT_EQ(model.artistHistory(), QStringList({"Earth", "Wind", "ABC", "quoted \"x\""}));
    EXPECT_EQ(model.albumHistory(), QStringList({"日本", "Two"}));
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
