/*
 * Loads the VBMP3 shared library at run time and wraps each of its C functions in a method with Qt
 * types. load() has to succeed first: it fills the table of function pointers that fn owns, and
 * the methods call through that table. Strings go out as bytes, results come back through
 * out-parameters, and the status becomes a bool, an empty optional or a Result. When a call fails,
 * the reason is fetched separately, from the library's own last error or, if that function was not
 * resolved, from the text load() left in error. Tag records use fixed-size text fields, which
 * text() and setText() convert.
 */
#include "Engine.h"
#include "EngineFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace common
{

Engine::Engine() : fn(std::make_unique<EngineFunctions>()) {}

// Defined here, where EngineFunctions.h is included, because unique_ptr needs the complete type to
// delete the table. Being defaulted, it does not itself call free().
Engine::~Engine() = default;

QString Engine::libraryFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("VBMP3.dll");
#else
    return QStringLiteral("libvbmp3.so");
#endif
}

bool Engine::load(const QString &programDir)
{
    // A full path names the one copy in the program's folder, instead of leaving the choice to the
    // system's library search.
    QString file = QDir(programDir).absoluteFilePath(libraryFileName());
    // Checked before loading so that an absent file gets a plain message with its path, not the
    // loader's wording.
    if (!QFileInfo::exists(file)) {
        error = QStringLiteral("%1 is missing").arg(file);
        return false;
    }
    library.setFileName(file);
    if (!library.load()) {
        error = library.errorString();
        return false;
    }
    bool all = true;
    // Each function pointer has its own type, so the lambda is generic and casts the resolved
    // address to the type of the field it fills. A missing symbol does not stop the run: the
    // remaining ones are still resolved, and error ends up naming the last one missing.
    auto get = [&](auto &f, const char *name) {
        f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(library.resolve(name));
        if (!f) {
            all = false;
            error = QStringLiteral("%1 lacks %2").arg(file, QLatin1String(name));
        }
    };
// Expands once for each name in the function list. For init it gives get(fn->init, "vbmp3_init"),
// so the field and the exported symbol must share a name, and a new function needs only an entry
// in the list.
#define LIRANDEL_ENGINE_RESOLVE(name) get(fn->name, "vbmp3_" #name);
    LIRANDEL_ENGINE_FUNCTIONS(LIRANDEL_ENGINE_RESOLVE)
#undef LIRANDEL_ENGINE_RESOLVE
    loaded = all;
    // One missing function makes the whole load fail, so a library that lacks part of the list is
    // not reported as loaded.
    return all;
}

QString Engine::Result::reason(const QString &otherwise, const QStringList &paths) const
{
    return FailureReason::ofEngine(noted, sentence, otherwise, paths);
}

// --- lifetime

bool Engine::init()
{
    return ok(call(fn->init, 0));
}

void Engine::free()
{
    call(fn->free, 0);
}

// --- the open file

std::optional<TrackInfo> Engine::open(const QString &p)
{
    TrackInfo info;
    std::memset(&info, 0, sizeof info);
    // The temporary returned by path() lives until the end of the full expression, so the pointer
    // stays valid during the call but not after it.
    if (!ok(call(fn->open, 0, path(p).constData(), &info)))
        return std::nullopt;
    return info;
}

void Engine::close()
{
    call(fn->close, 0);
}

// --- the transport

int Engine::getState(int *position) const
{
    // The state number is returned as it comes, not turned into a bool; the position comes back
    // through the pointer.
    return call(fn->getState, 0, position);
}

bool Engine::play()
{
    return ok(call(fn->play, 0));
}

bool Engine::stop()
{
    return ok(call(fn->stop, 0));
}

bool Engine::pause()
{
    return ok(call(fn->pause, 0));
}

bool Engine::restart()
{
    return ok(call(fn->restart, 0));
}

bool Engine::seek(int seconds)
{
    return ok(call(fn->seek, 0, seconds));
}

bool Engine::seekFrame(int frame)
{
    return ok(call(fn->seekFrame, 0, frame));
}

int Engine::getPlaySamples() const
{
    return call(fn->getPlaySamples, 0);
}

int Engine::getTotalSamples() const
{
    return call(fn->getTotalSamples, 0);
}

// --- the song that follows

bool Engine::setNext(const QString &p)
{
    // Held in a variable because it is used twice: an empty path is passed as a null pointer, not
    // as an empty string.
    const QByteArray bytes = path(p);
    return ok(call(fn->setNext, 0, bytes.isEmpty() ? nullptr : bytes.constData()));
}

int Engine::getTrackChanges() const
{
    return call(fn->getTrackChanges, 0);
}

std::optional<TrackInfo> Engine::getTrackInfo() const
{
    TrackInfo info{};
    if (!ok(call(fn->getTrackInfo, 0, &info)))
        return std::nullopt;
    return info;
}

std::optional<QString> Engine::getTrackPath() const
{
    // Twice what the system takes as a path (PATH_MAX); the engine never cuts
    // a path, it refuses.
    QByteArray heard(8192, '\0');
    if (!ok(call(fn->getTrackPath, 0, heard.data(), int(heard.size()))))
        return std::nullopt;
    // Reads up to the first zero byte, so the unused rest of the zero-filled buffer does not end
    // up in the path.
    return QString::fromUtf8(heard.constData());
}

// --- the sound

bool Engine::setSoftVolume(int left, int right)
{
    return ok(call(fn->setSoftVolume, 0, left, right));
}

bool Engine::setVolume(int left, int right)
{
    return ok(call(fn->setVolume, 0, left, right));
}

bool Engine::setEqualizer(const std::array<int, 10> &bands)
{
    // The library receives a bare pointer; the array type in the signature is what guarantees ten
    // values behind it.
    return ok(call(fn->setEqualizer, 0, bands.data()));
}

bool Engine::reload()
{
    return ok(call(fn->reload, 0));
}

bool Engine::setPitch(int percent)
{
    return ok(call(fn->setPitch, 0, percent));
}

bool Engine::setStepPitch(int speed, int step)
{
    return ok(call(fn->setStepPitch, 0, speed, step));
}

bool Engine::setFadeIn(bool on)
{
    // Flags cross the C interface as int, so a bool is spelled out as 1 or 0 here and in the other
    // switches.
    return ok(call(fn->setFadeIn, 0, on ? 1 : 0));
}

bool Engine::setFadeOut(bool on)
{
    return ok(call(fn->setFadeOut, 0, on ? 1 : 0));
}

bool Engine::setSkipLeadingSilence(bool on)
{
    return ok(call(fn->setSkipLeadingSilence, 0, on ? 1 : 0));
}

bool Engine::setReplayGain(int mode, int preampTenths, int untaggedTenths, bool preventClipping)
{
    return ok(call(fn->setReplayGain, 0, mode, preampTenths, untaggedTenths, preventClipping ? 1 : 0));
}

bool Engine::setOrderedPlay(bool ordered)
{
    return ok(call(fn->setOrderedPlay, 0, ordered ? 1 : 0));
}

std::optional<int> Engine::getReplayGain() const
{
    int hundredths = 0;
    if (!ok(call(fn->getReplayGain, 0, &hundredths)))
        return std::nullopt;
    return hundredths;
}

// --- loudness

std::optional<Engine::Loudness> Engine::measureLoudness(int set, const QString &p, vbmp3_Progress progress,
                                                        void *context)
{
    Loudness measured;
    if (!ok(call(fn->measureLoudness, 0, set, path(p).constData(), &measured.loudness, &measured.truePeak,
                 progress, context)))
        return std::nullopt;
    return measured;
}

// The number handed back identifies the set: measureLoudness takes it for each file, loudnessTotal
// reads the set's result, and loudnessEnd is called last with the same number.
std::optional<int> Engine::loudnessBegin()
{
    int set = 0;
    if (!ok(call(fn->loudnessBegin, 0, &set)))
        return std::nullopt;
    return set;
}

std::optional<Engine::Loudness> Engine::loudnessTotal(int set) const
{
    Loudness total;
    if (!ok(call(fn->loudnessTotal, 0, set, &total.loudness, &total.truePeak)))
        return std::nullopt;
    return total;
}

bool Engine::loudnessEnd(int set)
{
    return ok(call(fn->loudnessEnd, 0, set));
}

// Both pointers are passed straight on and not kept here, so the caller has to keep the context
// alive for as long as the lookup may be called.
bool Engine::setMeasuredGains(vbmp3_GainLookup lookup, void *context)
{
    return ok(call(fn->setMeasuredGains, 0, lookup, context));
}

bool Engine::writeReplayGain(const QString &p, int trackGain, int trackPeak, bool album, int albumGain,
                             int albumPeak)
{
    return ok(call(fn->writeReplayGain, 0, path(p).constData(), trackGain, trackPeak, album ? 1 : 0,
                   albumGain, albumPeak));
}

// --- the effect views

bool Engine::getWave(int (&left)[256], int (&right)[256]) const
{
    // Taking the arrays by reference makes the compiler reject any length other than 256, which
    // the plain pointers passed on could not show.
    return ok(call(fn->getWave, 0, static_cast<int *>(left), static_cast<int *>(right)));
}

bool Engine::getSpectrum(int (&left)[256], int (&right)[256]) const
{
    return ok(call(fn->getSpectrum, 0, static_cast<int *>(left), static_cast<int *>(right)));
}

// --- tags

QString Engine::getGenre(int number) const
{
    TagInfo tag;
    // The record carries the question and the answer: the number goes in, the name comes out. The
    // status is not looked at; if no name is written, the zeroed field reads as an empty string.
    std::memset(&tag, 0, sizeof tag);
    tag.GenreNumber = number;
    call(fn->getGenre, 0, &tag);
    return text(tag.GenreName, sizeof tag.GenreName);
}

std::optional<TagInfo> Engine::getFileTagInfoEX(const QString &p) const
{
    TagInfo tag;
    std::memset(&tag, 0, sizeof tag);
    if (!ok(call(fn->getFileTagInfoEX, 0, path(p).constData(), &tag)))
        return std::nullopt;
    return tag;
}

// Saving tags and converting return a Result instead of a bool, so that the caller can word the
// failure with reason().
Engine::Result Engine::setTagInfoEX(const QString &p, const TagInfo &tag, bool writeV1, bool writeV2)
{
    return outcome(call(fn->setTagInfoEX, 0, path(p).constData(), &tag, writeV1 ? 1 : 0, writeV2 ? 1 : 0));
}

int Engine::getVersion() const
{
    return call(fn->getVersion, 0);
}

// --- conversions

Engine::Result Engine::decodeWave(const QString &target)
{
    return outcome(call(fn->decodeWave, 0, path(target).constData()));
}

Engine::Result Engine::encodeOpen(const QString &source, int (&settings)[4])
{
    // The settings are passed as a writable pointer, so the caller's four values may differ after
    // the call.
    return outcome(call(fn->encodeOpen, 0, path(source).constData(), static_cast<int *>(settings)));
}

Engine::Result Engine::encodeStart(const QString &target)
{
    return outcome(call(fn->encodeStart, 0, path(target).constData()));
}

void Engine::encodeStop()
{
    call(fn->encodeStop, 0);
}

Engine::Result Engine::changeRmp(const QString &p)
{
    return outcome(call(fn->changeRmp, 0, path(p).constData()));
}

Engine::Result Engine::changeMp3(const QString &p)
{
    return outcome(call(fn->changeMp3, 0, path(p).constData()));
}

int Engine::getConvertState(int *percent) const
{
    return call(fn->getConvertState, 0, percent);
}

// --- the output

bool Engine::setOutput(const QString &spec)
{
    // The specification is not a file path, so it is sent as UTF-8 directly and does not go
    // through path().
    return ok(call(fn->setOutput, 0, spec.toUtf8().constData()));
}

std::optional<QString> Engine::getOutputNotice()
{
    char sentence[512] = {};
    if (!ok(call(fn->getOutputNotice, 0, sentence, int(sizeof sentence))))
        return std::nullopt;
    return QString::fromUtf8(sentence);
}

std::optional<QString> Engine::getDeviceLoss()
{
    char sentence[512] = {};
    if (!ok(call(fn->getDeviceLoss, 0, sentence, int(sizeof sentence))))
        return std::nullopt;
    return QString::fromUtf8(sentence);
}

// --- the last failure

QString Engine::lastError() const
{
    // Without this function, as when the library could not be loaded, the only explanation
    // available is the one load() stored.
    if (!fn->getLastError)
        return error;
    char buffer[512] = {};
    fn->getLastError(buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

FailureReason::SystemError Engine::getLastSystemError() const
{
    if (!fn->getLastSystemError)
        return {};
    int where = 0;
    const int number = fn->getLastSystemError(&where);
    using On = FailureReason::On;
    // Place 1 means the folder and 2 means reading; any other value, including the initial 0,
    // counts as the file itself.
    return {number, where == 1 ? On::Folder : where == 2 ? On::Reading : On::File};
}

Engine::Result Engine::lastFailure() const
{
    // The system error first, as the reason table looks at it first.
    const FailureReason::SystemError noted = getLastSystemError();
    return Result{false, lastError(), noted};
}

// --- record fields

QString Engine::text(const char *field, int size)
{
    // A field filled to its last byte has no terminating zero, so the length is bounded by size.
    // Trailing spaces are padding and are dropped: "Rock" followed by 26 spaces in a 30-byte field
    // reads as "Rock". Spaces that really ended a value are lost too.
    int n = static_cast<int>(strnlen(field, static_cast<size_t>(size)));
    while (n > 0 && field[n - 1] == ' ')
        --n;
    return QString::fromUtf8(field, n);
}

// Writes the value as UTF-8, padded with spaces and without a terminating zero; field must have
// room for size bytes. A value that is too long is cut at a whole character: two 3-byte characters
// in a 4-byte field start with n = 4, byte 4 is a continuation byte, so n drops to 3, and one
// character and one space are stored.
void Engine::setText(char *field, int size, const QString &value)
{
    QByteArray bytes = value.toUtf8();
    int n = std::min<int>(bytes.size(), size);
    // Never cut inside a UTF-8 sequence.
    if (n < bytes.size())
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            --n;
    // The padding goes in first over the whole field, so that nothing of a longer earlier value
    // remains behind the new text.
    std::memset(field, ' ', static_cast<size_t>(size));
    std::memcpy(field, bytes.constData(), static_cast<size_t>(n));
}

} // namespace common
