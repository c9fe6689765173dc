#pragma once
// The one mapping from the engine's last-error sentences (short English
// sentences, see vbmp3_getLastError) to the program's Japanese. The tag editor
// and the conversions show the Japanese reason, then the engine's own sentence.
#include <QString>
#include <QStringList>

namespace common
{

class EngineErrors
{
  public:
    // The Japanese reason for an engine sentence; `otherwise` when no entry
    // of the table matches (letter case ignored). A number in the sentence
    // (a sample rate, a channel count) is carried into the reason. The paths
    // the sentence may name are left out of the match, so a file called
    // "read-only.wav" is not taken for a read-only file.
    static QString reason(const QString &engineError, const QString &otherwise,
                          const QStringList &paths = {});
};

} // namespace common
