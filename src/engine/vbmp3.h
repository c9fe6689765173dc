/*
 * vbmp3.h - the C interface of Lirandel's audio engine (libvbmp3.so / VBMP3.dll).
 *
 * The engine holds one open file. Every function returns an int; a result is OK
 * when its low 16 bits are non-zero. All integers are 32-bit. Paths are
 * NUL-terminated 8-bit text in the system code page (UTF-8 on Linux).
 *
 * Text handed out in the records is NUL-terminated and cut at a character
 * boundary; text handed in may carry trailing spaces or NULs, which the engine
 * trims.
 *
 * Every function may be called from any thread while the engine's own threads
 * run; none blocks longer than a file open. No function lets an exception out:
 * a failure inside (an allocation, a thread that cannot start) is a not-OK
 * result with vbmp3_getLastError telling why. A fault on the engine's own
 * threads ends only what it ran: the playback stops (state 0, and play does not
 * bring it back until the next open), the conversion reports failed (3).
 *
 * Sound files are opened as regular files only: a named pipe, a device, a
 * socket or a folder is refused at once, never waited on.
 *
 * The formats the engine plays, one table for every stage behind the decoder
 * (time stretch, equalizer, analysis, outputs, conversions):
 *   sample rates 1 .. 768 000 Hz, from 1 to 8 channels;
 *   MPEG audio layers I, II and III (MPEG-1, 2 and 2.5; RMP is its RIFF form);
 *   WAV in the forms libsndfile reads: 8/16/24/32-bit PCM, 32/64-bit float,
 *   the usual compressed forms, WAVE_FORMAT_EXTENSIBLE;
 *   FLAC (8 to 24 bits), Ogg Vorbis and Opus, told by their content; their
 *   tags are Vorbis comments.
 * A file outside the table is refused by vbmp3_open with a last error such as
 * "The sample rate 768001 Hz is not supported.". More than two channels are
 * mixed down to stereo (ITU-R BS.775 weights for 5.1 and the other layouts
 * with a centre, the front and back pairs summed for quad) and shown as 2.
 * Samples travel as float from the decoder to the output: 24-bit and float
 * files keep their resolution. A stream whose rate the time stretch (8 000 ..
 * 192 000 Hz) or the device does not take is resampled once behind its
 * decoder (libsoxr, high quality) to the device's own rate, else 48 000 Hz;
 * TrackInfo keeps the file's own rate, while vbmp3_getPlaySamples and
 * vbmp3_getTotalSamples count frames at the rate played. The WAV -> MP3
 * encode resamples a WAV at a rate MP3 lacks to the nearest MP3 rate.
 *
 * WARNING: the byte layouts of TrackInfo and TagInfo are part of the interface
 * and of what callers store; never change them.
 */
#ifndef VBMP3_H
#define VBMP3_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VBMP3_API __declspec(dllexport)
#else
#define VBMP3_API __attribute__((visibility("default")))
#endif

#pragma pack(push, 1)

/* Filled by vbmp3_open. 272 bytes. */
typedef struct TrackInfo {
    char TrackName[128];  /* tag title, else the file's base name */
    char ArtistName[128]; /* tag artist */
    int Channels;         /* 1 mono, 2 stereo (also for a file of 3 to 8 channels) */
    int BitRate;          /* kbit/s, the average for VBR */
    int SamplingRate;     /* Hz */
    int TotalSeconds;     /* whole seconds, rounded down */
} TrackInfo;

/* Exchanged by the tag functions. 656 bytes. */
typedef struct TagInfo {
    char Title[128];
    char Artist[128];
    char Album[128];
    char Year[5];
    char Comment[128];
    char Padding[3];
    int GenreNumber;     /* input of vbmp3_getGenre */
    char GenreName[128]; /* output of vbmp3_getGenre */
    int TrackNumber;
} TagInfo;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(TrackInfo) == 272, "TrackInfo layout is fixed");
static_assert(sizeof(TagInfo) == 656, "TagInfo layout is fixed");
#else
_Static_assert(sizeof(TrackInfo) == 272, "TrackInfo layout is fixed");
_Static_assert(sizeof(TagInfo) == 656, "TagInfo layout is fixed");
#endif

/* Lifetime. init is OK when the engine is ready; it may be called again. */
VBMP3_API int vbmp3_init(void);
VBMP3_API int vbmp3_free(void);

/* The one open file. Stop and close before each open. */
VBMP3_API int vbmp3_open(const char *path, TrackInfo *info);
VBMP3_API int vbmp3_close(void);

/* Returns 0 stopped, 1 playing, 2 paused; *position is what the user hears,
 * in whole seconds of the track's own time whatever the speed (0 while
 * stopped; while paused after a seek, the seek target). The end of the track
 * makes the state 0 by itself. Before any open and after close: 0. */
VBMP3_API int vbmp3_getState(int *position);
VBMP3_API int vbmp3_play(void); /* from the start */
VBMP3_API int vbmp3_stop(void);
VBMP3_API int vbmp3_pause(void);
VBMP3_API int vbmp3_restart(void); /* resume after pause */
VBMP3_API int vbmp3_seek(int seconds);
VBMP3_API int vbmp3_getPlaySamples(void);  /* frames heard so far */
VBMP3_API int vbmp3_getTotalSamples(void); /* frames in the track */

/* Player volume 0..100 (100 = unity, the sound passes bit for bit; 0 =
 * silence; even steps to the ear between). Takes effect at vbmp3_reload. */
VBMP3_API int vbmp3_setSoftVolume(int left, int right);
/* Raises the system mixer (ALSA "PCM", else "Master"); not OK without one. */
VBMP3_API int vbmp3_setVolume(int left, int right);
/* Ten band values -128..128 (31 Hz .. 16 kHz); v gives v/128 x 12 dB.
 * Takes effect at vbmp3_reload. */
VBMP3_API int vbmp3_setEqualizer(const int *bands);
VBMP3_API int vbmp3_reload(void);

/* Pitch 60..200 percent with tempo kept; speed (1,10) x1, (2,5) x2, (3,5) x3
 * with pitch kept (the speed decides; the step is accepted as it comes).
 * Values out of range are not OK and change nothing. Both take effect at once
 * and stay across opens. */
VBMP3_API int vbmp3_setPitch(int percent);
VBMP3_API int vbmp3_setStepPitch(int speed, int step);
/* Fade-in over the first 2 s after play or restart; fade-out over the last 3 s. */
VBMP3_API int vbmp3_setFadeIn(int on);
VBMP3_API int vbmp3_setFadeOut(int on);

/* 256 values each. Wave: newest samples, about -100..100. Spectrum: band
 * levels, silence at or below 40, a full-scale tone near 110. */
VBMP3_API int vbmp3_getWave(int *left, int *right);
VBMP3_API int vbmp3_getSpectrum(int *left, int *right);

/* Tags. getGenre fills GenreName from GenreNumber (0..255, the ID3v1 table).
 * getFileTagInfoEX is not OK when the file has no tag or cannot be read.
 * setTagInfoEX writes ID3v2 (writeV2) and ID3v1 (writeV1) through a copy that
 * replaces the file only when complete; FLAC, Ogg Vorbis and Opus files get
 * their Vorbis comments, whatever the two flags say. */
VBMP3_API int vbmp3_getGenre(TagInfo *tag);
VBMP3_API int vbmp3_getFileTagInfoEX(const char *path, TagInfo *tag);
VBMP3_API int vbmp3_setTagInfoEX(const char *path, const TagInfo *tag, int writeV1, int writeV2);

VBMP3_API int vbmp3_getVersion(void);

/* Conversions, each on a worker thread (progress: vbmp3_getConvertState).
 * Each writes a temporary file beside the target and renames it into place
 * when complete; an existing target is never overwritten (a failure). */
VBMP3_API int vbmp3_decodeWave(const char *target); /* open file -> 16-bit WAV */
VBMP3_API int vbmp3_encodeOpen(const char *source,
                               int *settings);       /* WAV source; settings: 4 ints, zeros = VBR quality 2 */
VBMP3_API int vbmp3_encodeStart(const char *target); /* -> MP3 */
VBMP3_API int vbmp3_encodeStop(void);                /* ends a running encode, removes its partial output */
VBMP3_API int vbmp3_changeRmp(const char *path);     /* MP3 -> RMP beside it (.rmp) */
VBMP3_API int vbmp3_changeMp3(const char *path);     /* RMP -> MP3 beside it (.mp3) */

/* Additions of Lirandel's engine. */

/* Output choice, taking effect at the next open:
 *   "default"    the system's default device (PortAudio), falling back to "null";
 *                a sound server that starts later is used from the next open on.
 *                A device that stops playing ends the track (state 0) with a
 *                last error within a second.
 *   "null"       no sound, paced in real time
 *   "null-fast"  no sound, unpaced
 *   "wav:PATH"   unpaced; writes exactly what would be heard as a float WAV
 * vbmp3_init also reads the environment variable VBMP3_OUTPUT with these values. */
VBMP3_API int vbmp3_setOutput(const char *spec);
/* Returns 0 idle, 1 running, 2 finished, 3 failed; *percent 0..100. */
VBMP3_API int vbmp3_getConvertState(int *percent);
/* Copies a short English sentence about the last failure; OK when there is one. */
VBMP3_API int vbmp3_getLastError(char *buffer, int size);
/* The system's error number (errno) behind the last failure; 0 when that
 * failure was the engine's own (a file that is no sound, a conversion already
 * running). *where (when given) tells what the failing call worked on: 0
 * writing the file, 1 the file's folder (making or renaming a name in it),
 * 2 reading the file. */
VBMP3_API int vbmp3_getLastSystemError(int *where);
/* Like vbmp3_seek, to a frame of the track (vbmp3_getPlaySamples' unit):
 * places between whole seconds. */
VBMP3_API int vbmp3_seekFrame(int frame);
/* on != 0: play from the start (vbmp3_play) begins at the first frame whose
 * level exceeds -70 dBFS, looking at most 30 s into the track; without such a
 * frame there it begins at the start. The position reported is the track's
 * own time from there (2 s of leading silence: playing starts at 2). Seeks
 * and resumes are not affected. Takes effect at the next play; stays across
 * opens; off until set. */
VBMP3_API int vbmp3_setSkipLeadingSilence(int on);
/* How often the open track's device found nothing to play while the track was
 * still being rendered (each time it played silence in the middle of it);
 * 0 for the outputs without a device. toLastError != 0 also writes the count
 * as a sentence to the last error. */
VBMP3_API int vbmp3_getUnderruns(int toLastError);
/* OK once, with the sentence copied, after an open of "default" that found no
 * usable device and plays without sound; not OK again until a device has
 * played and gone missing once more. */
VBMP3_API int vbmp3_getOutputNotice(char *buffer, int size);
/* OK once, with the sentence copied, after the open track's playback was
 * ended because its sound device went away: the state is 0 then, as at the
 * track's end, and this tells the two apart. */
VBMP3_API int vbmp3_getDeviceLoss(char *buffer, int size);
/* Even loudness from the gains a file's tags store: ReplayGain track and album
 * gain and peak from ID3v2 TXXX frames (REPLAYGAIN_TRACK_GAIN and its kin, in
 * any case) and RVA2, APEv2 tags, Vorbis comments (Opus also R128_*_GAIN),
 * and the gain LAME keeps in its header when nothing else is there.
 *   mode 0 off: the sound passes bit for bit (the default);
 *        1 track gain; 2 album gain (each falls back to the other one);
 *        3 automatic: album gain in ordered play, track gain in random
 *          play (vbmp3_setOrderedPlay).
 *   preamp   tenths of a dB, -120..120, added to a stored gain;
 *   untagged tenths of a dB, -120..120, the gain of a file storing none;
 *   preventClipping != 0: the gain never lifts the stored peak over full scale.
 * Applied in float before the equalizer. A change takes effect at once: the
 * level glides to it from the next block (about 30 ms), without a click.
 * Values out of range are not OK and change nothing. Stays across opens.
 * Any thread. */
VBMP3_API int vbmp3_setReplayGain(int mode, int preamp, int untagged, int preventClipping);
/* ordered != 0 (the default): the list plays in order; 0: random play. Only
 * the automatic mode looks at it. At once, as vbmp3_setReplayGain. Any thread. */
VBMP3_API int vbmp3_setOrderedPlay(int ordered);
/* The gain the open file gets under the present settings, in hundredths of a
 * dB (0 while off); not OK with no file open. Any thread. */
VBMP3_API int vbmp3_getReplayGain(int *hundredthsDb);
/* Gapless play. vbmp3_setNext opens path at once, on the calling thread (it
 * blocks as vbmp3_open does; call it from the thread that opens files), as the
 * song the open one goes on to when it ends by itself: the next song's first
 * frame follows the last frame of this one on the same running output, through
 * the same time stretch, equalizer and volume, with no gap and no overlap. The
 * even loudness takes the next song's own stored gains at the change (the
 * level glides to them, as vbmp3_setReplayGain describes), and
 * vbmp3_getReplayGain and vbmp3_getTotalSamples tell the song being heard. The
 * state stays 1 across the change and the position starts again from 0 in the
 * new song. A null or empty path clears it; a later call replaces it; an
 * open, a close, a stop and a play while playing or paused drop it (a pause
 * and resume keep it, and so does a song handed after such a call, even while
 * the engine is still carrying the call out). It is not used, and the song ends as it always has
 * (state 0), when fade-in or fade-out is on. Not OK, with the last error set
 * and nothing waiting, when the file cannot be opened, when its sample rate or
 * channel count differs from the open stream's (it is then opened after the
 * end, as before) or when nothing is open. A play, stop or seek that comes
 * while the last frames of the song before are still being heard acts on that
 * song; after such a seek the next one waits again for its end. On the unpaced outputs (null-fast, wav:),
 * which play a song out faster than a caller could hand the one after it, a
 * song gone on to waits at its end until vbmp3_setNext has been called again
 * (with a path or null) since the change; a caller of setNext there calls it
 * once after every change it reads.
 * vbmp3_getTrackChanges: how often the open playback has gone on to a next
 * song, counted when the next song's first frame is heard (0 after each open).
 * vbmp3_getTrackInfo: the record of the song being heard, as vbmp3_open filled
 * it for the open song; not OK when nothing is open.
 * vbmp3_getTrackPath: the path of the song being heard, as it was handed to
 * vbmp3_open or vbmp3_setNext, NUL-terminated in buffer (size bytes); not OK,
 * with nothing copied, when nothing is open or the path does not fit (a path
 * is never cut). A caller that handed another song while the one before was
 * already under way learns from it which one it hears.
 * Any thread. */
VBMP3_API int vbmp3_setNext(const char *path);
VBMP3_API int vbmp3_getTrackChanges(void);
VBMP3_API int vbmp3_getTrackInfo(TrackInfo *info);
VBMP3_API int vbmp3_getTrackPath(char *buffer, int size);

/* Loudness (EBU R128: ITU-R BS.1770 integrated loudness and true peak) of a
 * song, measured from its decoded sound on the calling thread (it takes as
 * long as decoding the whole file; call it from a worker thread).
 *   *loudness  hundredths of LUFS (-2300 is -23 LUFS);
 *   *truePeak  hundred-thousandths of full scale (100000 is 0 dBTP).
 * progress, when given, is called on the same thread with 0..1000 as the file
 * is read; its returning 0 stops the measurement (not OK). Not OK, with the
 * last error set, for a file that cannot be decoded or is silent.
 * set != 0 also counts the song towards that album set: vbmp3_loudnessBegin
 * gives a new empty set (at most 64 at once), vbmp3_loudnessTotal the
 * loudness and true peak of all songs measured into it, gated as one
 * programme, and vbmp3_loudnessEnd drops it. Any thread. */
typedef int (*vbmp3_Progress)(void *context, int permille);
VBMP3_API int vbmp3_measureLoudness(int set, const char *path, int *loudness, int *truePeak,
                                    vbmp3_Progress progress, void *context);
VBMP3_API int vbmp3_loudnessBegin(int *set);
VBMP3_API int vbmp3_loudnessTotal(int set, int *loudness, int *truePeak);
VBMP3_API int vbmp3_loudnessEnd(int set);
/* The caller's table of measured songs. For a song whose tags store no gain,
 * an open (vbmp3_open, vbmp3_setNext) asks lookup, on the opening thread,
 * for the song's measured loudness and true peak in vbmp3_measureLoudness'
 * units; a non-zero result makes -18 LUFS minus that loudness the song's track
 * gain and the true peak its peak, used as stored ones are. lookup must not
 * call the engine. A null lookup removes it. Any thread. */
/* Writes ReplayGain 2.0 values into the file's tag, through the same path as
 * vbmp3_setTagInfoEX (the file stays the same file, its audio bytes are not
 * touched): REPLAYGAIN_TRACK_GAIN and _TRACK_PEAK, and with album != 0
 * REPLAYGAIN_ALBUM_GAIN and _ALBUM_PEAK (without, older album values go), as
 * ID3v2 TXXX frames for MPEG files and a WAV's ID3 chunk, as Vorbis comments
 * for FLAC, Ogg Vorbis and Opus; every other field stays. Gains in
 * hundredths of a dB against -18 LUFS, peaks as vbmp3_measureLoudness gives
 * them. Not OK for an RMP file (its tag has no place for them) and wherever
 * vbmp3_setTagInfoEX would fail. Any thread. */
VBMP3_API int vbmp3_writeReplayGain(const char *path, int trackGain, int trackPeak, int album, int albumGain,
                                    int albumPeak);
typedef int (*vbmp3_GainLookup)(void *context, const char *path, int *loudness, int *truePeak);
VBMP3_API int vbmp3_setMeasuredGains(vbmp3_GainLookup lookup, void *context);

#ifdef __cplusplus
}
#endif

#endif /* VBMP3_H */
