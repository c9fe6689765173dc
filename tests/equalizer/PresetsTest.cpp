// The preset table: add, apply, delete, the eleven parallel lists and
// GEqualizer.dat as the next start reads it.
#include <QDir>
#include <QFile>

#include "AsUser.h"
#include "EqualizerFixture.h"

namespace equalizertest
{
namespace
{

using equalizer::PresetTable;

void setPositions(equalizer::GraphicEqualizer &eq, const std::array<int, 10> &p)
{
    for (int i = 0; i < 10; ++i)
        eq.setSliderPosition(i, p[size_t(i)]);
}

// The preset takes the positions the sliders have at the moment of the call, so setPositions() has
// to come first.
void add(equalizer::GraphicEqualizer &eq, const QString &name)
{
    eq.setPresetName(name);
    eq.addPreset();
}

// Every one of the eleven lists has the table's length.
void expectParallel(const PresetTable &t)
{
    // The table's size counts the built-in "Normal" too, so each band's list needs an entry for it
    // as well as for the added presets.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(t.values(k).size(), t.size()) << "List1(" << k << ")";
}

// One preset as it is stored: eleven quoted fields, each on its own CRLF line, first the name in
// UTF-8 and then the ten positions. The name is not escaped, so it must not contain a double
// quote.
QByteArray presetBytes(const QString &name, const QList<int> &positions)
{
    QByteArray b = '"' + name.toUtf8() + "\"\r\n";
    for (int p : positions)
        b += '"' + QByteArray::number(p) + "\"\r\n";
    return b;
}

TEST(Presets, AddingWritesTheWholeTableInItsExactBytes)
{
    Equalizer f;
    f.eq.loadPresetTable();
    EXPECT_TRUE(QFile::exists(f.file("GEqualizer.dat"))) << "created empty at load";
    EXPECT_EQ(f.folder.read("GEqualizer.dat"), QByteArray());
    // There is no name yet, so nothing can be added, and the selection is on "Normal", which
    // cannot be deleted.
    EXPECT_FALSE(f.eq.canAdd());
    EXPECT_FALSE(f.eq.canDelete());
    setPositions(f.eq, {0, -20, -40, 0, 0, 0, 0, 20, 40, 0});
    const QString rock = QStringLiteral("ロック, live 「2」");
    f.eq.setPresetName(rock);
    EXPECT_TRUE(f.eq.canAdd());
    f.eq.addPreset();
    EXPECT_EQ(f.eq.presetName(), QString());
    EXPECT_FALSE(f.eq.canAdd());
    EXPECT_EQ(f.eq.selectedPreset(), 0) << "adding does not change the selection";
    setPositions(f.eq, {128, 0, 0, 0, 0, 0, 0, 0, 0, -128});
    add(f.eq, QStringLiteral("Jazz"));
    EXPECT_EQ(f.eq.presets().nameList(), QStringList({"Normal", rock, "Jazz"}));
    expectParallel(f.eq.presets());
    // "Normal" is never written: the table lists three presets here, but the file holds only the
    // two that were added.
    EXPECT_EQ(f.folder.read("GEqualizer.dat"), presetBytes(rock, {0, -20, -40, 0, 0, 0, 0, 20, 40, 0}) +
                                                   presetBytes("Jazz", {128, 0, 0, 0, 0, 0, 0, 0, 0, -128}));
    EXPECT_TRUE(f.prompts.boxes.isEmpty());

    // The next start reads back what was written, comma and all.
    Equalizer next;
    // QFile::copy() refuses to overwrite, so the copy must be made before loadPresetTable(), which
    // would create an empty file under that name.
    QFile::copy(f.file("GEqualizer.dat"), next.file("GEqualizer.dat"));
    next.eq.loadPresetTable();
    EXPECT_EQ(next.eq.presets().nameList(), f.eq.presets().nameList());
    next.eq.selectPreset(1);
    next.eq.apply();
    // EcoValue carries the ten slider positions joined by commas, with the signs the sliders use
    // and not those of the engine's bands.
    EXPECT_EQ(next.EcoValue, QStringLiteral("0,-20,-40,0,0,0,0,20,40,0"));
}

// A preset is found by its row and not by its name. A lookup by name would give the first "Same"
// for both rows, and the second apply would yield 10 where -30 is expected.
TEST(Presets, EqualNamesKeepBothAndEachAppliesItsOwnValues)
{
    Equalizer f;
    f.eq.loadPresetTable();
    setPositions(f.eq, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    add(f.eq, QStringLiteral("Same"));
    setPositions(f.eq, {-30, 0, 0, 0, 0, 0, 0, 0, 0, 5});
    add(f.eq, QStringLiteral("Same"));
    EXPECT_EQ(f.eq.presets().nameList(), QStringList({"Normal", "Same", "Same"}));
    f.eq.mEditGraphicEqualizer();
    f.eq.selectPreset(1);
    f.eq.apply();
    EXPECT_EQ(f.EcoValue, QStringLiteral("10,0,0,0,0,0,0,0,0,0"));
    f.eq.selectPreset(2);
    f.eq.apply();
    EXPECT_EQ(f.EcoValue, QStringLiteral("-30,0,0,0,0,0,0,0,0,5"));
    // The engine's band has the opposite sign to the slider, whose top is the negative end:
    // position -30 becomes band 30.
    EXPECT_EQ(f.bands()[0], QStringLiteral("30"));
}

TEST(Presets, DeletingKeepsTheListsParallelSelectsNormalAndIsSaved)
{
    Equalizer f;
    f.eq.loadPresetTable();
    for (int n = 1; n <= 3; ++n) {
        // Every preset gets values of its own, and the last band differs in sign, so a list that
        // slipped by one row or one band shows up in the values applied later.
        setPositions(f.eq, {n, n, n, n, n, n, n, n, n, -n});
        add(f.eq, QStringLiteral("P%1").arg(n));
    }
    f.eq.selectPreset(2);
    EXPECT_TRUE(f.eq.canDelete());
    f.eq.deletePreset();
    EXPECT_EQ(f.eq.presets().nameList(), QStringList({"Normal", "P1", "P3"}));
    expectParallel(f.eq.presets());
    EXPECT_EQ(f.eq.selectedPreset(), 0);
    EXPECT_FALSE(f.eq.canDelete());
    // The preset that followed the deleted one applies its own values.
    f.eq.selectPreset(2);
    // Row 2 held P2 and now holds P3. If one band's list had kept its old entry, that band would
    // apply 2 here and not 3.
    f.eq.apply();
    EXPECT_EQ(f.EcoValue, QStringLiteral("3,3,3,3,3,3,3,3,3,-3"));
    // Deleted for good: the file no longer holds it.
    EXPECT_EQ(f.folder.read("GEqualizer.dat"), presetBytes("P1", {1, 1, 1, 1, 1, 1, 1, 1, 1, -1}) +
                                                   presetBytes("P3", {3, 3, 3, 3, 3, 3, 3, 3, 3, -3}));
}

TEST(Presets, NormalAndAnyPresetNamedNormalCannotBeDeleted)
{
    Equalizer f;
    f.eq.loadPresetTable();
    setPositions(f.eq, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    add(f.eq, QStringLiteral("Normal"));
    add(f.eq, QStringLiteral("normal"));
    // Row 0 is the built-in "Normal" and row 1 the added preset of the same name. The comparison
    // heeds case, so "normal" in row 2 can be deleted.
    for (int j : {0, 1}) {
        f.eq.selectPreset(j);
        EXPECT_FALSE(f.eq.canDelete()) << j;
        // Called although canDelete() says no, because deletePreset() has to refuse by itself and
        // not rely on its caller having asked.
        f.eq.deletePreset();
        EXPECT_EQ(f.eq.presets().size(), 3) << j;
    }
    f.eq.selectPreset(2);
    EXPECT_TRUE(f.eq.canDelete());
    f.eq.selectPreset(3); // no such entry: the selection stays
    EXPECT_EQ(f.eq.selectedPreset(), 2);
}

TEST(Presets, ANameWithADoubleQuoteIsRefusedWithAMessage)
{
    Equalizer f;
    f.eq.loadPresetTable();
    add(f.eq, QStringLiteral("Kept"));
    const QByteArray before = f.folder.read("GEqualizer.dat");
    // The double quote delimits the fields in GEqualizer.dat, so a name containing one could not
    // be told from the end of its field.
    add(f.eq, QStringLiteral("12\" vinyl"));
    ASSERT_EQ(f.prompts.boxes.size(), 1);
    EXPECT_EQ(f.prompts.boxes[0].title, QStringLiteral("プリセット登録警告"));
    EXPECT_EQ(f.prompts.boxes[0].icon, common::MessageBox::Icon::Warning);
    EXPECT_EQ(f.eq.presets().nameList(), QStringList({"Normal", "Kept"}));
    EXPECT_EQ(f.eq.presetName(), QStringLiteral("12\" vinyl")) << "the name stays to be mended";
    EXPECT_EQ(f.folder.read("GEqualizer.dat"), before);
}

TEST(Presets, AFullTableRefusesTheNextPresetAndTheFileKeepsEveryOne)
{
    Equalizer f;
    QByteArray file;
    // The file gets MaxPresets + 4 presets. "Normal" takes one row of the table, so MaxPresets - 1
    // of them are read and five are left over. The remainder by 128 keeps the first position
    // within the slider's range: preset 130 gets 2.
    for (int j = 1; j < PresetTable::MaxPresets + 5; ++j)
        file += presetBytes(QString::number(j), {j % 128, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    f.folder.write("GEqualizer.dat", file);
    f.eq.loadPresetTable();
    EXPECT_EQ(f.eq.presets().size(), PresetTable::MaxPresets) << "read up to a full table";
    expectParallel(f.eq.presets());
    add(f.eq, QStringLiteral("one too many"));
    ASSERT_EQ(f.prompts.boxes.size(), 1);
    EXPECT_EQ(f.prompts.boxes[0].title, QStringLiteral("プリセット登録警告"));
    EXPECT_EQ(f.eq.presets().size(), PresetTable::MaxPresets);
    // The file holds more than the table: a delete asks before the presets
    // that were not read go; with a yes there is room again, and the file
    // holds the whole table.
    f.eq.selectPreset(1);
    // The answer is queued before the delete, since the question comes up inside deletePreset().
    // Box 0 is still the warning from the refused add, which makes the question box 1.
    f.prompts.answers << common::Answer::Yes;
    f.eq.deletePreset();
    ASSERT_EQ(f.prompts.boxes.size(), 2);
    EXPECT_EQ(f.prompts.boxes[1].title, QStringLiteral("データファイル保存の確認"));
    EXPECT_EQ(f.prompts.boxes[1].lines.value(0),
              QStringLiteral("[GEqualizer.dat]は一部しか読み込めていません。"));
    add(f.eq, QStringLiteral("last"));
    EXPECT_EQ(f.prompts.boxes.size(), 2) << "asked once";
    // The delete left MaxPresets - 1 rows, so the new preset lands in the very last one and the
    // table is full again.
    EXPECT_EQ(f.eq.presets().name(PresetTable::MaxPresets - 1), QStringLiteral("last"));
    Equalizer next;
    QFile::copy(f.file("GEqualizer.dat"), next.file("GEqualizer.dat"));
    next.eq.loadPresetTable();
    EXPECT_EQ(next.eq.presets().nameList(), f.eq.presets().nameList());
}

TEST(Presets, AFileReadInPartIsNotRewrittenWithLessWithoutAYes)
{
    // 40 000 presets (more than a table holds), and a last preset cut short.
    QByteArray many;
    for (int j = 1; j <= 40000; ++j)
        many += presetBytes(QString::number(j), {j % 128, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Preset "B" has one of its ten positions, so only "A" is complete. In both inputs row 1
    // therefore exists and can be selected for the delete.
    const QByteArray damaged = presetBytes("A", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\"B\"\r\n\"1\"\r\n";
    for (const QByteArray &stored : {many, damaged}) {
        Equalizer f;
        f.folder.write("GEqualizer.dat", stored);
        f.eq.loadPresetTable();
        EXPECT_TRUE(f.prompts.boxes.isEmpty()) << "nothing said before a save";
        // A no: the save is refused with its reason, every later one too,
        // without asking again; the presets stay in memory.
        f.eq.selectPreset(1);
        // Only one No is queued. The delete brings the question and then the error, while the
        // later add brings just the error, so three boxes in all show that the question is not
        // repeated.
        f.prompts.answers << common::Answer::No;
        f.eq.deletePreset();
        ASSERT_EQ(f.prompts.boxes.size(), 2) << stored.size();
        EXPECT_EQ(f.prompts.boxes[0].title, QStringLiteral("データファイル保存の確認"));
        EXPECT_EQ(f.prompts.boxes[1].title, QStringLiteral("プリセット保存エラー"));
        EXPECT_EQ(
            f.prompts.boxes[1].lines.value(1),
            QStringLiteral(
                "一部しか読み込めなかったファイルなので、残りの項目が消えないよう上書きしませんでした。"));
        add(f.eq, QStringLiteral("new"));
        ASSERT_EQ(f.prompts.boxes.size(), 3);
        EXPECT_EQ(f.prompts.boxes[2].title, QStringLiteral("プリセット保存エラー"));
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole content of the
        // large file.
        EXPECT_TRUE(f.folder.read("GEqualizer.dat") == stored) << "the file holds what it held";
        // Another file put in its place is the user's new file: saved as usual.
        f.folder.write("GEqualizer.dat", presetBytes("Other", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        // Loading a file that is read completely ends the refusal, so the add below saves without
        // a fourth box.
        f.eq.loadPresetTable();
        add(f.eq, QStringLiteral("added"));
        EXPECT_EQ(f.prompts.boxes.size(), 3);
        // No slider was moved in this test, and selecting a preset without apply() does not move
        // them either, so "added" is stored with ten zeros.
        EXPECT_TRUE(
            f.folder.read("GEqualizer.dat").endsWith(presetBytes("added", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    }
}

TEST(Presets, ReadingTakesCompleteGroupsAndWholePositionsOnly)
{
    // A value that is refused becomes 0 but keeps its place, so the bands after it do not shift.
    // In the second case 12.5, x, 200, the empty field, 1e1 and -129 all give 0, while a leading
    // blank, a plus sign and both ends of the range, -128 and 128, are accepted. The third case
    // shows that eleven fields make a preset however they are spread over lines, and that a comma
    // inside quotes belongs to the name.
    struct Case {
        const char *name;
        QByteArray file;
        QStringList names;
        QStringList firstPositions; // of preset 1
    } cases[] = {
        {"truncated last group",
         presetBytes("A", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\"B\"\r\n\"1\"\r\n\"2\"\r\n",
         {"Normal", "A"},
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"values that are no whole number in the slider's range",
         "\"C\"\r\n\"12.5\"\r\n\"x\"\r\n\"200\"\r\n\" "
         "-7\"\r\n\"\"\r\n\"-128\"\r\n\"128\"\r\n\"+3\"\r\n\"1e1\"\r\n\"-129\"\r\n",
         {"Normal", "C"},
         {"0", "0", "0", "-7", "0", "-128", "128", "3", "0", "0"}},
        {"fields on one line, an LF file and a name with commas",
         "\"a, "
         "b\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\","
         "\"10\"\n\"D\"\n\"0\"\n\"0\"\n\"0\"\n\"0\"\n"
         "\"0\"\n\"0\"\n\"0\"\n\"0\"\n\"0\"\n\"-1\"\n",
         {"Normal", "a, b", "D"},
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"a Shift_JIS file from the older program",
         "\"\x83\x8D\x83\x62\x83\x4E\"\r\n\"-40\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n"
         "\"0\"\r\n\"0\"\r\n\"40\"\r\n",
         {"Normal", "ロック"},
         {"-40", "0", "0", "0", "0", "0", "0", "0", "0", "40"}},
        {"empty file", "", {"Normal"}, {}},
    };
    for (const Case &c : cases) {
        Equalizer f;
        f.folder.write("GEqualizer.dat", c.file);
        f.eq.loadPresetTable();
        EXPECT_EQ(f.eq.presets().nameList(), c.names) << c.name;
        expectParallel(f.eq.presets());
        // The empty file yields no preset 1, so there is nothing to apply.
        if (c.firstPositions.isEmpty())
            continue;
        f.eq.selectPreset(1);
        f.eq.apply();
        EXPECT_EQ(f.positions(), c.firstPositions) << c.name;
        // Checked after apply(), so neither loading nor applying may tidy up the file, not even
        // one with bad values or a cut-off preset.
        EXPECT_EQ(f.folder.read("GEqualizer.dat"), c.file) << "reading never rewrites: " << c.name;
    }
}

TEST(Presets, AReadOnlyPresetFileIsReadAndKeptAndSaysItCannotBeWritten)
{
    // Root is not held back by permission bits, so the refusals below can only be seen as an
    // ordinary user. When the call returns true, this process leaves the checks out.
    if (testsupport::rerunAsUser())
        return;
    Equalizer f;
    const QByteArray stored = presetBytes("Mine", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    f.folder.write("GEqualizer.dat", stored);
    // Only the file loses its write permission, and the folder stays writable. A save that wrote a
    // new file and renamed it over the old one would succeed on that account and break the
    // expectations below.
    ASSERT_TRUE(
        QFile::setPermissions(f.file("GEqualizer.dat"), QFileDevice::ReadOwner | QFileDevice::ReadOther));
    f.eq.loadPresetTable();
    EXPECT_EQ(f.eq.presets().nameList(), QStringList({"Normal", "Mine"}));
    EXPECT_TRUE(f.prompts.boxes.isEmpty());
    add(f.eq, QStringLiteral("New"));
    ASSERT_EQ(f.prompts.boxes.size(), 1);
    EXPECT_EQ(f.prompts.boxes[0].title, QStringLiteral("プリセット保存エラー"));
    EXPECT_EQ(f.prompts.boxes[0].lines.value(0), QStringLiteral("GEqualizer.dat に書き込めませんでした。"));
    EXPECT_EQ(f.eq.presets().nameList(), QStringList({"Normal", "Mine", "New"})) << "kept in memory";
    f.eq.selectPreset(1);
    f.eq.deletePreset();
    // The delete fails to save just as the add did and adds one more box, yet it still takes
    // effect in memory.
    EXPECT_EQ(f.prompts.boxes.size(), 2);
    EXPECT_EQ(f.eq.presets().nameList(), QStringList({"Normal", "New"}));
    EXPECT_EQ(f.folder.read("GEqualizer.dat"), stored);

    // A folder where the file cannot be made: "Normal" alone, no message.
    Equalizer none;
    const QString folder = none.folder.path();
    // Without the write bit no file can be created in the folder, while the read and execute bits
    // still let it be listed and entered.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    none.eq.loadPresetTable();
    EXPECT_EQ(none.eq.presets().nameList(), QStringList({"Normal"}));
    EXPECT_TRUE(none.prompts.boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(none.file("GEqualizer.dat")));
    // Write permission comes back before the folder object goes out of scope, since nothing inside
    // a folder can be removed without it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace equalizertest
