// Fuzzes the list files (AllList.dat, FolderList.dat, His30List.dat, CList
// genre files): any bytes read as at most a full list, and every entry that a
// list file can hold written and read back exactly.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "common/DataFile.h"
#include "songlist/ListFile.h"

using songlist::ListFile;
using songlist::ListRead;
using songlist::SongEntry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // A small list (the recent songs hold 30) and a full one.
    for (const int maxEntries : {30, int(common::DataFile::MaxEntries)}) {
        const ListRead parsed = ListFile::parse(bytes, maxEntries);
        FUZZ_CHECK(parsed.entries.size() <= maxEntries);
        QList<SongEntry> storable;
        for (const SongEntry &e : parsed.entries)
            if (!e.name.contains(QLatin1Char('\n')) && !e.path.contains(QLatin1Char('\n')))
                storable.append(e);
        const ListRead again = ListFile::parse(ListFile::encode(storable), maxEntries);
        FUZZ_CHECK(!again.truncated && again.entries.size() == storable.size());
        for (qsizetype i = 0; i < storable.size(); ++i)
            FUZZ_CHECK(again.entries[i].name == storable[i].name &&
                       again.entries[i].path == storable[i].path);
    }
    // Read from a file, as start-up reads it: the same entries as the bytes
    // give, as far as the read's byte cap lets them in (a file past the cap is
    // read up to the last whole line within it).
    const std::string path = fuzzinput::writeInput(data, size, ".dat");
    const ListRead fromFile = ListFile::read(QString::fromStdString(path), 30);
    QByteArray capped = bytes;
    if (const qint64 cap = ListFile::limit(30).bytes; capped.size() > cap) {
        capped.truncate(qsizetype(cap));
        capped.truncate(capped.lastIndexOf('\n') + 1);
    }
    const ListRead fromBytes = ListFile::parse(capped, 30);
    FUZZ_CHECK(fromFile.entries.size() == fromBytes.entries.size());
    for (qsizetype i = 0; i < fromFile.entries.size(); ++i)
        FUZZ_CHECK(fromFile.entries[i].name == fromBytes.entries[i].name &&
                   fromFile.entries[i].path == fromBytes.entries[i].path);
    return 0;
}
