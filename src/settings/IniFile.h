#pragma once
// Our own reader and writer of Setting.ini, an INI file as the older Windows
// program wrote it: "[section]" lines open sections, settings are "key=value"
// lines, CR LF line ends, section and key names compared without regard to
// letter case. Reading accepts LF alone, blank lines, keys in any order and any
// garbage; lines it does not understand are kept byte for byte. Writing
// replaces a key's line in place, appends a new key at the end of its section
// (creating the section at the end of the file), and rewrites the whole file
// atomically, so a crash or a full disk leaves the old file whole.
//
// Loading indexes the sections and keys once, so a lookup costs the same in a
// file of any size; the text is kept as read, the lines only as places in it.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace settings
{

class IniFile
{
  public:
    // The longest value a read gives (the older program's 1024-character buffer
    // less its NUL); the rest of a longer value is cut off.
    static constexpr int MaxValueBytes = 1023;

    explicit IniFile(const QString &path) : filePath(path) {}

    QString path() const { return filePath; }

    // Reads the file. False when it is missing or unreadable: then it is empty.
    bool load();
    // The bytes as they stand (what save() writes).
    QByteArray bytes() const;

    // The key's value in its section: the text after the first "=", blanks
    // around it removed, cut at its first NUL and at MaxValueBytes bytes;
    // nullopt when the section or key is missing. The first section and the
    // first key of a name count when the file repeats them.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // Replaces the key's line, or appends it to its section. Line breaks in the
    // value are dropped: they would split the line and inject keys.
    void setValue(const QString &section, const QString &key, const QString &value);

    // Writes the file atomically. False when it cannot be written; the old file
    // is then untouched.
    bool save() const;

  private:
    // Whole lines of `text`, each with its CR LF: a header, a key line, or a
    // run of other lines (blank and non-blank lines in separate runs).
    struct Piece {
        qsizetype from;
        qsizetype size;
    };
    struct Section {
        qsizetype header; // its header's piece; -1 for a section setValue created
        qsizetype last;   // the piece its new keys follow: its last non-blank line
    };
    // Keys setValue added to a section, in order, and a created section's header.
    struct Added {
        QByteArray header;
        QList<QByteArray> lines;
        QStringList names;
    };

    void index(const QByteArray &normalised);
    QByteArrayView line(qsizetype piece) const;
    QByteArrayView sectionName(qsizetype section) const;
    static QString valueOf(QByteArrayView line);
    static qsizetype indexOfName(const QStringList &names, const QString &name);
    std::optional<qsizetype> findSection(const QString &section) const;
    std::optional<qsizetype> findKey(qsizetype section, const QString &key) const;
    static size_t nameHash(QByteArrayView name, size_t seed);
    static size_t nameHash(const QString &name, size_t seed);
    static bool sameName(QByteArrayView a, QByteArrayView b);
    static bool isHeader(QByteArrayView raw, QByteArrayView *name = nullptr);
    static bool keyOf(QByteArrayView raw, QByteArrayView *name);

    QString filePath;
    QByteArray text; // the file as read, every line ended by CR LF
    std::vector<Piece> pieces;
    std::vector<Section> sections;
    // Name hash (a key's seeded by its section) -> the first section of that
    // name, or the first key line of that name in its section; a name whose
    // hash another name took first goes to the overflow list.
    struct KeyAt {
        qsizetype section;
        qsizetype piece;
    };
    QHash<size_t, qsizetype> sectionIndex;
    QHash<size_t, KeyAt> keyIndex;
    QList<QPair<size_t, qsizetype>> sectionOverflow;
    QList<QPair<size_t, KeyAt>> keyOverflow;
    QHash<qsizetype, QByteArray> replaced; // piece -> its line as set
    QHash<qsizetype, Added> added;         // section -> what was added to it
    QList<qsizetype> createdSections;      // in the order they were created
};

} // namespace settings
