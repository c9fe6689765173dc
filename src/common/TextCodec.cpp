/*
 * Turns the bytes of data files into text and back. Decoding tries UTF-8 first, since its strict
 * byte patterns rarely fit Shift_JIS text by chance, and falls back to a ShiftJisDecoder, which
 * owns one iconv converter for its lifetime.
 */
#include "TextCodec.h"

#include <QByteArrayView>
#include <cerrno>
#include <iconv.h>

namespace common
{

bool TextCodec::isValidUtf8(const QByteArray &bytes)
{
    // Checked in place: no text is built, so a large list is decoded once.
    return QByteArrayView(bytes).isValidUtf8();
}

ShiftJisDecoder::ShiftJisDecoder() : cd(iconv_open("UTF-8", "CP932")) {}

ShiftJisDecoder::~ShiftJisDecoder()
{
    if (cd != reinterpret_cast<void *>(-1))
        iconv_close(static_cast<iconv_t>(cd));
}

QString ShiftJisDecoder::decode(const char *bytes, qsizetype size)
{
    // Without a converter each byte becomes one Latin-1 character, so ASCII text still reads
    // correctly.
    if (cd == reinterpret_cast<void *>(-1))
        return QString::fromLatin1(bytes, size);
    iconv_t converter = static_cast<iconv_t>(cd);
    iconv(converter, nullptr, nullptr, nullptr, nullptr); // a fresh start for every text
    QByteArray out;
    // A first guess: two-byte characters grow to three bytes in UTF-8. The array grows further if
    // needed.
    out.reserve(size * 3 / 2 + 16);
    char *in = const_cast<char *>(bytes);
    size_t inLeft = static_cast<size_t>(size);
    char buffer[4096];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
        // E2BIG just means that the buffer is full; iconv has advanced the input, and the next
        // round continues from there.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or cut sequence: one replacement character, then go on.
            out.append("\xEF\xBF\xBD");
            // Skipping one byte guarantees progress, so the loop ends on any input.
            ++in;
            --inLeft;
        }
    }
    return QString::fromUtf8(out);
}

QString TextCodec::decodeShiftJis(const QByteArray &bytes)
{
    return ShiftJisDecoder().decode(bytes.constData(), bytes.size());
}

QString TextCodec::decode(const QByteArray &bytes)
{
    // The byte order mark is removed first, so it does not become a character of the text.
    QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (isValidUtf8(body))
        return QString::fromUtf8(body);
    return decodeShiftJis(body);
}

QByteArray TextCodec::encode(const QString &text)
{
    return text.toUtf8();
}

} // namespace common
