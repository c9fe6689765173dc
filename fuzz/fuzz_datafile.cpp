// Fuzzes the data-file readers every list, history, count and preset file goes
// through: the field rule and the one-value-per-line rule over any bytes (UTF-8
// or Shift_JIS), the bounded read with a cap the input chooses, and the quoted
// writer read back.
#include <QFile>
#include <QStringList>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "common/DataFile.h"
#include "common/TextCodec.h"

using common::DataFile;
using common::TextCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    // The split over bytes gives what the rule gives over the decoded text.
    const DataFile::Values fields = DataFile::decodeFields(bytes, DataFile::MaxEntries);
    FUZZ_CHECK(fields.values.size() <= DataFile::MaxEntries);
    const QStringList viaText = DataFile::parseFields(TextCodec::decode(bytes));
    if (fields.cut)
        FUZZ_CHECK(viaText.size() > DataFile::MaxEntries &&
                   viaText.mid(0, DataFile::MaxEntries) == fields.values);
    else
        FUZZ_CHECK(viaText == fields.values);

    for (const auto other : {DataFile::OtherLines::Fields, DataFile::OtherLines::Whole}) {
        const qsizetype limit = size % 7 == 0 ? 3 : DataFile::MaxEntries;
        const DataFile::Values values = DataFile::decodeValues(bytes, other, limit);
        FUZZ_CHECK(values.values.size() <= limit);
        for (const QString &v : values.values)
            FUZZ_CHECK(!v.contains(QLatin1Char('\n')) || other == DataFile::OtherLines::Fields);
    }

    // A bounded read of the file with a cap taken from the input: never more
    // than the cap, and a cut read ends on a whole line.
    const std::string path = fuzzinput::writeInput(data, size, ".dat");
    const qint64 cap = size >= 2 ? qint64(1 + (data[0] | data[1] << 8)) : 1;
    const DataFile::Bytes read = DataFile::readBytes(QString::fromStdString(path), cap);
    FUZZ_CHECK(read.opened && read.bytes.size() <= cap);
    FUZZ_CHECK(read.cut == (qint64(size) > cap));
    FUZZ_CHECK(!read.cut || read.bytes.isEmpty() || read.bytes.endsWith('\n'));
    FUZZ_CHECK(bytes.startsWith(read.bytes));

    // Values without a line break, written as quoted lines, read back exactly.
    const DataFile::Values values = DataFile::decodeValues(bytes, DataFile::OtherLines::Fields, 64);
    QStringList storable;
    for (const QString &v : values.values)
        if (!DataFile::holdsLineBreak(v))
            storable.append(v);
    const QString out = QString::fromStdString(fuzzinput::scratchPath(".out"));
    FUZZ_CHECK(DataFile::writeQuotedLines(out, storable));
    FUZZ_CHECK(DataFile::readValues(out, DataFile::OtherLines::Fields) == storable);
    FUZZ_CHECK(DataFile::readValues(out, DataFile::OtherLines::Whole) == storable);
    QFile::remove(out);
    return 0;
}
