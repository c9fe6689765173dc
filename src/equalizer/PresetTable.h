#pragma once
// The preset table: the names of the preset list (Combo1) and the ten value
// lists List1(0..9), eleven parallel lists that always have the same length
// and order. Entry 0 is the built-in flat preset "Normal"; the user presets
// follow it in the order they were added.
//
// GEqualizer.dat holds the user presets in list order, eleven lines each: the
// name in double quotes, then the ten slider positions in double quotes.
// WARNING: that is the stored format; a change breaks the users' presets.
#include <QString>
#include <QStringList>
#include <array>

namespace equalizer
{

class PresetTable
{
  public:
    static constexpr int Bands = 10;
    // A list the user picks from holds at most this many entries, "Normal"
    // among them; a longer file is read up to it, and adding stops there.
    static constexpr int MaxPresets = 32767;
    static inline const QString NormalName = QStringLiteral("Normal");

    PresetTable() { clear(); }

    int size() const { return int(names.size()); }
    QString name(int j) const { return names.value(j); }
    const QStringList &nameList() const { return names; }
    // List1(band): the positions of every preset for that band, as text.
    const QStringList &values(int band) const { return lists[size_t(band)]; }
    // The ten slider positions of preset j.
    std::array<int, Bands> positions(int j) const;

    // Back to "Normal" alone.
    void clear();
    void append(const QString &name, const std::array<int, Bands> &positions);
    void remove(int j);

    // Appends the presets the file holds: complete groups of eleven fields
    // only (a truncated last group is dropped, so the lists stay parallel); a
    // stored position that is no whole number within -128..128 is taken as 0.
    void read(const QString &path);
    // Rewrites the file from scratch with presets 1 to the last, atomically:
    // false (the old file whole) when it cannot be written.
    bool write(const QString &path, int *failure = nullptr) const;

  private:
    QStringList names;
    std::array<QStringList, Bands> lists;
};

} // namespace equalizer
