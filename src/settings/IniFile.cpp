/*
 * Reads an INI file into one text buffer, answers look-ups through hash indexes, and keeps changes
 * beside the buffer until bytes() merges them. index() cuts the text into pieces: a header or the
 * first line of a key stands alone, and other lines are gathered in runs. setValue() records a
 * replaced line, a line added to a section or a created section, and value() sees these at once.
 * bytes() copies untouched pieces as they are, so comments, order and spacing survive a save.
 * load() discards all pending changes.
 */
#include "IniFile.h"

#include <QHashSeed>
#include <QVarLengthArray>
#include <cstring>

#include "common/DataFile.h"
#include "common/TextCodec.h"

namespace settings
{

namespace
{

// A settings file is small; anything larger is read only up to here so a
// damaged or hostile file cannot exhaust memory.
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && isBlank(bytes[from]))
        ++from;
    while (to > from && isBlank(bytes[to - 1]))
        --to;
    return bytes.sliced(from, to - from);
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Every line ended by CR LF, as the file is written: LF alone gains its CR, a
// last line without an end gets one; any other byte stays as it is.
QByteArray normalised(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    // Counts the line feeds that lack a CR, to size the output. For "a\nb" that is one, and the
    // open last line needs two bytes more: 3 + 1 + 2 = 6, the length of "a\r\nb\r\n".
    qsizetype bare = 0;
    for (const char *nl = p; (nl = static_cast<const char *>(std::memchr(nl, '\n', size_t(end - nl)))); ++nl)
        if (nl == p || nl[-1] != '\r')
            ++bare;
    const bool open = !bytes.isEmpty() && bytes.back() != '\n';
    if (bare == 0 && !open)
        return bytes; // as written: nothing to add
    QByteArray out(bytes.size() + bare + (open ? 2 : 0), Qt::Uninitialized);
    char *o = out.data();
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *lineEnd = nl ? nl : end;
        // An existing CR before the line end is left out here because the pair is written afresh
        // below.
        const char *last = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        std::memcpy(o, p, size_t(last - p));
        o += last - p;
        *o++ = '\r';
        *o++ = '\n';
        p = nl ? nl + 1 : end;
    }
    // A last line ending in a lone CR needs one byte less than was counted, so the surplus is cut
    // off.
    out.truncate(o - out.constData());
    return out;
}

// The first entry of `index` (or its overflow) whose value `same` accepts.
template <typename Value, typename Same>
std::optional<Value> lookup(const QHash<size_t, Value> &index, const QList<QPair<size_t, Value>> &overflow,
                            size_t hash, Same same)
{
    // The index holds one entry per hash; further names with the same hash are in the overflow
    // list. Since insertFirst() fills the index first, a hash missing here cannot be in the
    // overflow either.
    const auto it = index.constFind(hash);
    if (it == index.cend())
        return std::nullopt;
    if (same(*it))
        return *it;
    for (const auto &o : overflow)
        if (o.first == hash && same(o.second))
            return o.second;
    return std::nullopt;
}

// Indexes `value` under `hash` unless a name `same` accepts is there first.
template <typename Value, typename Same>
bool insertFirst(QHash<size_t, Value> &index, QList<QPair<size_t, Value>> &overflow, size_t hash, Value value,
                 Same same)
{
    // The first of several equal names wins; a repeated one is refused and the caller treats its
    // line as ordinary text.
    if (lookup(index, overflow, hash, same))
        return false;
    if (index.contains(hash))
        overflow.append({hash, value});
    else
        index.insert(hash, value);
    return true;
}

size_t keySeed(qsizetype section)
{
    // One key index serves all sections. Mixing in the section number gives the same key name
    // different hashes in different sections, which keeps the overflow list short.
    return size_t(QHashSeed::globalSeed()) ^ (size_t(section) * size_t(0x9E3779B97F4A7C15ULL));
}

} // namespace

bool IniFile::load()
{
    // Everything is cleared before the read, so a failed load leaves an empty document, not the
    // former one.
    text.clear();
    pieces.clear();
    sections.clear();
    sectionIndex.clear();
    keyIndex.clear();
    sectionOverflow.clear();
    keyOverflow.clear();
    replaced.clear();
    added.clear();
    createdSections.clear();
    common::DataFile::Bytes read = common::DataFile::readBytes(filePath, MaxFileBytes);
    if (!read.opened)
        return false;
    index(normalised(read.bytes));
    return true;
}

void IniFile::index(const QByteArray &normalisedText)
{
    text = normalisedText;
    // The section whose keys are indexed: -1 before the first header and in a
    // repeated section, whose lines nothing looks up.
    qsizetype current = -1;
    enum class Run { None, Blank, Other } run = Run::None;
    qsizetype at = 0;
    while (at < text.size()) {
        // The search always finds a line feed, because normalised() ends each line with CR LF; for
        // the same reason the last two bytes can be cut off without a test.
        const qsizetype end =
            static_cast<const char *>(std::memchr(text.constData() + at, '\n', size_t(text.size() - at))) -
            text.constData() + 1;
        const QByteArrayView raw(text.constData() + at, end - at - 2);
        QByteArrayView name;
        bool own = false; // a piece of its own: a header or a key's first line
        if (isHeader(raw, &name)) {
            // A repeated header too: in a run with the lines before it, it
            // would take the keys added after the previous section's last line.
            own = true;
            const qsizetype next = qsizetype(sections.size());
            current = -1;
            // The comparison only runs on sections indexed earlier, so the new one may be given
            // its number before it is stored in the list.
            if (insertFirst(sectionIndex, sectionOverflow, nameHash(name, size_t(QHashSeed::globalSeed())),
                            next, [&](qsizetype s) { return sameName(sectionName(s), name); })) {
                current = next;
                sections.push_back(Section{qsizetype(pieces.size()), qsizetype(pieces.size())});
            }
        } else if (current >= 0 && keyOf(raw, &name)) {
            // The piece number is the one this line gets when it is pushed below; until then no
            // comparison reads it, as only earlier keys are compared.
            const KeyAt key{current, qsizetype(pieces.size())};
            own = insertFirst(
                keyIndex, keyOverflow, nameHash(name, keySeed(current)), key, [&](const KeyAt &k) {
                    QByteArrayView other;
                    return k.section == current && keyOf(line(k.piece), &other) && sameName(other, name);
                });
        }
        bool nonBlank = true;
        if (own) {
            // Ends the current run; otherwise the next ordinary line could be merged into this
            // header or key.
            run = Run::None;
            pieces.push_back(Piece{at, end - at});
        } else {
            // Other lines go in runs, blank ones apart: a new key follows the
            // section's last non-blank line.
            const Run kind = trimmedBlanks(raw).isEmpty() ? Run::Blank : Run::Other;
            if (run == kind)
                pieces.back().size += end - at;
            else
                pieces.push_back(Piece{at, end - at});
            run = kind;
            nonBlank = kind == Run::Other;
        }
        // Blank runs do not move the end of the section. For "[A]", "x=1", "; note", an empty line
        // and "[B]", section A has header piece 0 and last piece 2, so a new key lands after the
        // note and before the empty line.
        if (nonBlank && current >= 0)
            sections[size_t(current)].last = qsizetype(pieces.size()) - 1;
        at = end;
    }
}

QByteArrayView IniFile::line(qsizetype piece) const
{
    // A replaced line is held without its line end, so both branches return the bare line.
    const auto it = replaced.constFind(piece);
    if (it != replaced.cend())
        return QByteArrayView(*it);
    const Piece &p = pieces[size_t(piece)];
    return QByteArrayView(text.constData() + p.from, p.size - 2);
}

QByteArrayView IniFile::sectionName(qsizetype section) const
{
    const qsizetype header = sections[size_t(section)].header;
    QByteArrayView name;
    // A section created by setValue() has header -1 and no piece, so its name comes from the added
    // record.
    isHeader(header >= 0 ? line(header) : QByteArrayView(added.value(section).header), &name);
    return name;
}

QByteArray IniFile::bytes() const
{
    // The keys added to a section follow its last non-blank line.
    QHash<qsizetype, qsizetype> after;
    // Maps the last piece of each section to the section. No two sections share a piece, since a
    // header starts a piece of its own. Created sections have none and are left for the end.
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        if (sections[size_t(it.key())].header >= 0)
            after.insert(sections[size_t(it.key())].last, it.key());
    auto appendLines = [](QByteArray &out, const QList<QByteArray> &lines) {
        for (const QByteArray &l : lines) {
            out += l;
            out += "\r\n";
        }
    };
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < qsizetype(pieces.size()); ++i) {
        const auto it = replaced.constFind(i);
        if (it != replaced.cend()) {
            out += *it;
            out += "\r\n";
        } else {
            out.append(text.constData() + pieces[size_t(i)].from, pieces[size_t(i)].size);
        }
        if (const auto a = after.constFind(i); a != after.cend())
            appendLines(out, added[*a].lines);
    }
    // Created sections go after all the old text, in the order in which they were made.
    for (qsizetype s : createdSections) {
        const Added &a = added[s];
        appendLines(out, {a.header});
        appendLines(out, a.lines);
    }
    return out;
}

// Both overloads must give equal hashes for equal names, since the index is filled from bytes and
// searched with a QString. The ASCII path therefore widens to UTF-16 and lowers A to Z, as case
// folding does for such text, but avoids decoding.
size_t IniFile::nameHash(QByteArrayView name, size_t seed)
{
    // The hash of the name as text, folded: the same as for the QString form.
    if (!isAscii(name))
        return nameHash(common::TextCodec::decode(name.toByteArray()), seed);
    QVarLengthArray<char16_t, 64> folded(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
        folded[i] = char16_t(asciiLower(name[i]));
    return qHash(QStringView(folded.constData(), folded.size()), seed);
}

size_t IniFile::nameHash(const QString &name, size_t seed)
{
    return qHash(QStringView(name.toCaseFolded()), seed);
}

// Follows the same folding as nameHash(): two names equal here but hashed differently would never
// meet. Unequal lengths rule out a match only when both are ASCII, so other names are decoded
// before comparing.
bool IniFile::sameName(QByteArrayView a, QByteArrayView b)
{
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (asciiLower(a[i]) != asciiLower(b[i]))
                return false;
        return true;
    }
    return common::TextCodec::decode(a.toByteArray())
               .compare(common::TextCodec::decode(b.toByteArray()), Qt::CaseInsensitive) == 0;
}

bool IniFile::isHeader(QByteArrayView raw, QByteArrayView *name)
{
    const QByteArrayView t = trimmedBlanks(raw);
    if (!t.startsWith('['))
        return false;
    // The first closing bracket ends the name and what follows it is ignored: " [ Main ] x" is a
    // header named "Main". A line without one is no header.
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return false;
    if (name)
        *name = trimmedBlanks(t.sliced(1, close - 1));
    return true;
}

bool IniFile::keyOf(QByteArrayView raw, QByteArrayView *name)
{
    // Only the first equals sign divides the line, so "a=b=c" has the key "a". A line with none,
    // or with nothing but blanks before it, holds no key.
    const qsizetype eq = raw.indexOf('=');
    if (eq <= 0)
        return false;
    *name = trimmedBlanks(raw.first(eq));
    return !name->isEmpty();
}

std::optional<qsizetype> IniFile::findSection(const QString &section) const
{
    const QByteArray name = common::TextCodec::encode(section);
    return lookup(sectionIndex, sectionOverflow, nameHash(section, size_t(QHashSeed::globalSeed())),
                  [&](qsizetype s) { return sameName(sectionName(s), name); });
}

std::optional<qsizetype> IniFile::findKey(qsizetype section, const QString &key) const
{
    const QByteArray name = common::TextCodec::encode(key);
    // The hash alone proves nothing, so the section and the name are checked too. The name is read
    // from the current line, which may be a replaced one; a replacement differs from the old name
    // at most in case, so the index entry stays valid.
    const auto at = lookup(keyIndex, keyOverflow, nameHash(key, keySeed(section)), [&](const KeyAt &k) {
        QByteArrayView other;
        return k.section == section && keyOf(line(k.piece), &other) && sameName(other, name);
    });
    if (!at)
        return std::nullopt;
    return at->piece;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const auto s = findSection(section);
    if (!s)
        return std::nullopt;
    QByteArrayView raw;
    // Keys from the file are in the index; keys added since the load are only in the added lists,
    // so a miss here needs the second search.
    if (const auto piece = findKey(*s, key)) {
        raw = line(*piece);
    } else {
        const auto a = added.constFind(*s);
        const qsizetype i = a == added.cend() ? -1 : indexOfName(a->names, key);
        if (i < 0)
            return std::nullopt;
        raw = a->lines[i];
    }
    return valueOf(raw);
}

qsizetype IniFile::indexOfName(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniFile::valueOf(QByteArrayView raw)
{
    // Callers pass only lines that hold an equals sign. The text is cut at a NUL before trimming,
    // so blanks in front of the NUL go as well. Quotation marks stay part of the value.
    QByteArray v = raw.sliced(raw.indexOf('=') + 1).toByteArray();
    const qsizetype nul = v.indexOf('\0');
    if (nul >= 0)
        v.truncate(nul);
    v = trimmedBlanks(v).toByteArray();
    if (v.size() > MaxValueBytes) {
        // Never end inside a UTF-8 sequence.
        const bool utf8 = common::TextCodec::isValidUtf8(v);
        // A cut can leave up to three bytes of an unfinished UTF-8 character, which the loop
        // removes one at a time. Text that was not valid UTF-8 beforehand is cut at the limit
        // only, as the check could not show where a character ends.
        v.truncate(MaxValueBytes);
        for (int k = 0; utf8 && k < 3 && !common::TextCodec::isValidUtf8(v); ++k)
            v.chop(1);
    }
    return common::TextCodec::decode(v);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    // A line break would split the value into two lines in the file, and valueOf() would stop at a
    // NUL. "a\r\nb" is therefore stored as "ab".
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    clean.remove(QChar(0));
    const QByteArray line = common::TextCodec::encode(key) + '=' + common::TextCodec::encode(clean);

    const auto s = findSection(section);
    if (!s) {
        const qsizetype created = qsizetype(sections.size());
        // The -1 marks a section without a piece in the text; bytes() and sectionName() test for
        // it.
        sections.push_back(Section{-1, -1});
        Added &a = added[created];
        a.header = common::TextCodec::encode(QLatin1Char('[') + section + QLatin1Char(']'));
        a.lines.append(line);
        a.names.append(key);
        createdSections.append(created);
        const QByteArray name = common::TextCodec::encode(section);
        // The header is stored before this, so later look-ups can read the name. The keys of a
        // created section are not indexed; they are found through its names list.
        insertFirst(sectionIndex, sectionOverflow, nameHash(section, size_t(QHashSeed::globalSeed())),
                    created, [&](qsizetype other) { return sameName(sectionName(other), name); });
        return;
    }
    if (const auto piece = findKey(*s, key)) {
        // The piece keeps its number and place; only its text changes. Setting the key again
        // overwrites the earlier replacement.
        replaced.insert(*piece, line);
        return;
    }
    Added &a = added[*s];
    const qsizetype i = indexOfName(a.names, key);
    // A key added earlier is overwritten in place, so it is written once with its latest value.
    // Lines and names must stay parallel, because the position in one is used for the other.
    if (i >= 0) {
        a.lines[i] = line;
        return;
    }
    a.lines.append(line);
    a.names.append(key);
}

bool IniFile::save() const
{
    // The pending changes stay in memory whatever the result, so a failed save can be repeated.
    return common::DataFile::writeBytes(filePath, bytes());
}

} // namespace settings
