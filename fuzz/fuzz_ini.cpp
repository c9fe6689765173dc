// Fuzzes Setting.ini: any file loads, every key the program reads gives a
// bounded value, a key set reads back as set, and the keys not set keep their
// values through a rewrite.
#include <QFile>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "settings/IniFile.h"

using settings::IniFile;

namespace
{
struct Key {
    const char *section;
    const char *name;
};
const Key keys[] = {{"LRD Setting", "MainLeft"}, {"LRD Setting", "Property"}, {"LRD Option", "CashMode"},
                    {"LRD Option", "EcoValue"},  {"LRD Option", "CashPath"},  {"LRD Option", "HisFile01"},
                    {"lrd option", "fastdir"},   {"New Section", "Key"}};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromStdString(fuzzinput::writeInput(data, size, ".ini"));
    IniFile ini(path);
    ini.load();
    std::vector<std::optional<QString>> before;
    for (const Key &k : keys) {
        before.push_back(ini.value(QString::fromUtf8(k.section), QString::fromUtf8(k.name)));
        // At most that many bytes of the file, each giving one character at most.
        if (before.back())
            FUZZ_CHECK(before.back()->size() <= IniFile::MaxValueBytes);
    }

    // Set every other key to a value made of the input's first bytes (line
    // breaks dropped, blanks at its ends not kept, as the reader takes them).
    const QString value =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(std::min<size_t>(size, 40)))
            .remove(QLatin1Char('\r'))
            .remove(QLatin1Char('\n'))
            .remove(QChar(0))
            .trimmed();
    for (size_t i = 0; i < std::size(keys); i += 2)
        ini.setValue(QString::fromUtf8(keys[i].section), QString::fromUtf8(keys[i].name), value);

    QFile out(path);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(ini.bytes());
    out.close();
    IniFile again(path);
    FUZZ_CHECK(again.load());
    for (size_t i = 0; i < std::size(keys); ++i) {
        const auto got = again.value(QString::fromUtf8(keys[i].section), QString::fromUtf8(keys[i].name));
        if (i % 2 == 0) {
            if (value.toUtf8().size() <= IniFile::MaxValueBytes && !value.contains(QLatin1Char('\t'))) {
                if (!(got && *got == value))
                    std::fprintf(stderr, "key %s: got [%s] want [%s]\n", keys[i].name,
                                 got ? qPrintable(*got) : "none", qPrintable(value));
                FUZZ_CHECK(got && *got == value);
            }
        } else {
            FUZZ_CHECK(got == before[i]);
        }
    }
    return 0;
}
