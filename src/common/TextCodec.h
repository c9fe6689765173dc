#pragma once
// Text of the data files: written in the system code page (UTF-8 here); read as
// UTF-8 when the bytes are valid UTF-8, else as Shift_JIS (CP932), so files
// copied from the older Windows program still open.
#include <QByteArray>
#include <QString>

namespace common
{

class TextCodec
{
  public:
    static QString decode(const QByteArray &bytes);
    static QByteArray encode(const QString &text);
    static bool isValidUtf8(const QByteArray &bytes);
    // Shift_JIS (CP932) to text; invalid sequences become U+FFFD.
    static QString decodeShiftJis(const QByteArray &bytes);
};

// Shift_JIS (CP932) to text through one converter, for the many short texts of
// one file (its fields); invalid or cut sequences become U+FFFD.
class ShiftJisDecoder
{
  public:
    ShiftJisDecoder();
    ~ShiftJisDecoder();
    ShiftJisDecoder(const ShiftJisDecoder &) = delete;
    ShiftJisDecoder &operator=(const ShiftJisDecoder &) = delete;
    QString decode(const char *bytes, qsizetype size);

  private:
    void *cd; // iconv_t, or (iconv_t)-1 when the system has no CP932
};

} // namespace common
