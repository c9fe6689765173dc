#pragma once
// Our own reader and writer of Setting.ini, an INI file as the older Windows
// program wrote it: "[section]" lines open sections, settings are "key=value"
// lines, CR LF line ends, section and key names compared without regard to
// letter case. Reading accepts LF alone, blank lines, keys in any order and any
// garbage; lines it does not understand are kept byte for byte. Writing
// replaces a key's line in place, appends a new key at the end of its section
// (creating the section at the end of the file), and rewrites the whole file
// atomically, so a crash or a full disk leaves the old file whole.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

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
    struct Line {
        QByteArray raw; // without its line end
    };
    // Index of the section's header line, or -1.
    int findSection(const QString &section) const;
    // Index of the key line within the section starting at header, or -1.
    int findKey(int header, const QString &key) const;
    // One past the section's last line.
    int sectionEnd(int header) const;
    static bool isHeader(const QByteArray &raw, QString *name = nullptr);
    static bool keyOf(const QByteArray &raw, QString *name);

    QString filePath;
    QList<QByteArray> lines;
};

} // namespace settings
