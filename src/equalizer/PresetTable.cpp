#include "PresetTable.h"

#include "BoxNumber.h"
#include "common/DataFile.h"

namespace equalizer
{

namespace
{
constexpr int FieldsPerPreset = 1 + PresetTable::Bands;
}

std::array<int, PresetTable::Bands> PresetTable::positions(int j) const
{
    // An index outside the table gives ten zeros, because value() then returns an empty string and
    // toInt turns that into 0.
    std::array<int, Bands> p{};
    for (int k = 0; k < Bands; ++k)
        p[size_t(k)] = lists[size_t(k)].value(j).toInt();
    return p;
}

void PresetTable::clear()
{
    names = {NormalName};
    for (QStringList &list : lists)
        list = {QStringLiteral("0")};
}

void PresetTable::append(const QString &name, const std::array<int, Bands> &p)
{
    names.append(name);
    for (int k = 0; k < Bands; ++k)
        lists[size_t(k)].append(QString::number(p[size_t(k)]));
}

void PresetTable::remove(int j)
{
    // Entry 0 is not protected here; GraphicEqualizer::canDelete keeps "Normal" from being
    // removed.
    if (j < 0 || j >= size())
        return;
    names.removeAt(j);
    for (QStringList &list : lists)
        list.removeAt(j);
}

void PresetTable::read(const QString &path)
{
    // As much as a full table holds, and no more: a name line and ten short
    // number lines a preset.
    using common::DataFile;
    constexpr qsizetype Presets = MaxPresets - 1; // "Normal" is not stored
    const QStringList fields =
        DataFile::readFields(
            path, DataFile::Limit{Presets * FieldsPerPreset, Presets * (DataFile::MaxLineBytes + Bands * 8)})
            .values;
    // A preset cut short by the file's end is not taken, and the file is not
    // rewritten without it unasked.
    if (fields.size() % FieldsPerPreset != 0)
        DataFile::markReadInPart(path);
    for (qsizetype at = 0; at + FieldsPerPreset <= fields.size() && size() < MaxPresets;
         at += FieldsPerPreset) {
        names.append(fields[at]);
        for (int k = 0; k < Bands; ++k)
            lists[size_t(k)].append(
                QString::number(BoxNumber::wholeWithin(fields[at + 1 + k], -128, 128).value_or(0)));
    }
}

bool PresetTable::write(const QString &path, int *failure) const
{
    QStringList items;
    items.reserve((size() - 1) * FieldsPerPreset);
    for (int j = 1; j < size(); ++j) {
        items.append(names[j]);
        for (const QStringList &list : lists)
            items.append(list[j]);
    }
    return common::DataFile::writeQuotedLines(path, items, failure);
}

} // namespace equalizer
