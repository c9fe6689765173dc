// Fuzzes Loudness.dat, the player's table of measured songs: any bytes read as
// at most a full table of rows whose numbers are in range and whose paths a
// line can hold, and every row read written and read back.
#include <cmath>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "common/DataFile.h"
#include "player/LoudnessFile.h"

using player::LoudnessFile;
using player::LoudnessRow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const LoudnessFile::Read read = LoudnessFile::parse(bytes);
    FUZZ_CHECK(read.rows.size() <= LoudnessFile::MaxRows);
    for (const LoudnessRow &row : read.rows) {
        FUZZ_CHECK(LoudnessFile::canHold(row.path));
        FUZZ_CHECK(std::isfinite(row.lufs) && row.lufs >= -70.0 && row.lufs <= 30.0);
        FUZZ_CHECK(std::isfinite(row.truePeak) && row.truePeak >= 0.0 && row.truePeak <= 64.0);
        FUZZ_CHECK(row.stamp.size >= 0);
    }
    // Written back: the same rows, the numbers to the digits a row keeps, and
    // stable from then on.
    const LoudnessFile::Read again = LoudnessFile::parse(LoudnessFile::encode(read.rows));
    FUZZ_CHECK(!again.cut && again.rows.size() == read.rows.size());
    for (qsizetype i = 0; i < again.rows.size(); ++i) {
        FUZZ_CHECK(again.rows[i].path == read.rows[i].path);
        FUZZ_CHECK(again.rows[i].stamp == read.rows[i].stamp);
        FUZZ_CHECK(std::fabs(again.rows[i].lufs - read.rows[i].lufs) <= 0.005 + 1e-9);
        FUZZ_CHECK(std::fabs(again.rows[i].truePeak - read.rows[i].truePeak) <= 0.0000005 + 1e-12);
    }
    FUZZ_CHECK(LoudnessFile::encode(again.rows) == LoudnessFile::encode(read.rows));
    // Read from a file as the player reads it: within the byte cap.
    const std::string path = fuzzinput::writeInput(data, size, ".dat");
    const common::DataFile::Bytes file =
        common::DataFile::readBytes(QString::fromStdString(path), LoudnessFile::limit().bytes);
    FUZZ_CHECK(file.opened && file.bytes.size() <= LoudnessFile::limit().bytes);
    FUZZ_CHECK(bytes.startsWith(file.bytes));
    return 0;
}
