// Fuzzes GEqualizer.dat: any file gives a table whose eleven lists stay
// parallel with every position within -128..128, and the table written back
// reads as the same table.
#include <QFile>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "equalizer/PresetTable.h"

using equalizer::PresetTable;

namespace
{
void checkTable(const PresetTable &t)
{
    FUZZ_CHECK(t.size() >= 1 && t.size() <= PresetTable::MaxPresets && t.name(0) == PresetTable::NormalName);
    for (int k = 0; k < PresetTable::Bands; ++k)
        FUZZ_CHECK(t.values(k).size() == t.size());
    for (int j = 0; j < t.size(); ++j)
        for (const int p : t.positions(j))
            FUZZ_CHECK(p >= -128 && p <= 128);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromStdString(fuzzinput::writeInput(data, size, ".dat"));
    PresetTable table;
    table.read(path);
    checkTable(table);

    // A name holding a double quote cannot be stored by this format (nothing is
    // escaped); the others come back as they were.
    PresetTable storable;
    for (int j = 1; j < table.size(); ++j)
        if (!table.name(j).contains(QLatin1Char('"')))
            storable.append(table.name(j), table.positions(j));
    const QString out = QString::fromStdString(fuzzinput::scratchPath(".out"));
    FUZZ_CHECK(storable.write(out));
    PresetTable again;
    again.read(out);
    checkTable(again);
    FUZZ_CHECK(again.nameList() == storable.nameList());
    for (int j = 0; j < again.size(); ++j)
        FUZZ_CHECK(again.positions(j) == storable.positions(j));
    QFile::remove(out);
    return 0;
}
