/*
 * vbmp3-play: plays one file with the engine and prints where it is once a
 * second; how a person checks the engine by ear. Plain C on vbmp3.h alone.
 * More than one file plays as a list, each following the one before with no
 * gap (vbmp3_setNext); one that cannot (another rate or channel count) is
 * opened after the end, which on a wav: output starts the file again.
 *
 *   vbmp3-play FILE... [--eq b0,...,b9] [--pitch P] [--speed S] [--volume V] [--skip-silence]
 *              [--out SPEC] [--stats]
 *
 * --stats prints, once the track has ended, how often the device found nothing
 * to play in the middle of it (underruns).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vbmp3.h"

static int ok(int result)
{
    return (result & 0xFFFF) != 0;
}

static void usage(void)
{
    fprintf(stderr, "usage: vbmp3-play FILE... [--eq b0,...,b9] [--pitch 60..200] [--speed 1|2|3]\n"
                    "                   [--volume 0..100] [--skip-silence]\n"
                    "                   [--out default|null|null-fast|wav:PATH] [--stats]\n");
}

static void printError(const char *what)
{
    char message[256];
    if (ok(vbmp3_getLastError(message, (int)sizeof message)))
        fprintf(stderr, "vbmp3-play: %s: %s\n", what, message);
    else
        fprintf(stderr, "vbmp3-play: %s\n", what);
}

static int parseBands(const char *text, int *bands)
{
    int n = 0;
    const char *p = text;
    while (n < 10) {
        char *end = NULL;
        long v = strtol(p, &end, 10);
        if (end == p || v < -128 || v > 128)
            return 0;
        bands[n++] = (int)v;
        if (*end == '\0')
            break;
        if (*end != ',')
            return 0;
        p = end + 1;
    }
    return n == 10;
}

static void sleepMs(long ms)
{
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (ms % 1000) * 1000000L;
    nanosleep(&ts, NULL);
}

static long long nowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* How long until the track frame after the next whole second (or the last
   frame) is heard, at the pace the frames moved since the last look (the
   speed setting changes it); until that pace is known, a fifth of a second;
   a track that stands still is looked at once a second. */
static long nextLookMs(long long frames, long long total, int rate, long long lastFrames, long long sinceNs)
{
    if (rate <= 0)
        return 200;
    long long target = (frames / rate + 1) * rate;
    if (total > frames && total < target)
        target = total;
    if (lastFrames < 0 || sinceNs <= 0)
        return 200;
    double perMs = rate / 1000.0;
    if (frames > lastFrames)
        perMs = (double)(frames - lastFrames) * 1e6 / (double)sinceNs;
    long ms = (long)((double)(target - frames) / perMs) + 5;
    return ms < 10 ? 10 : ms > 1000 ? 1000 : ms;
}

static void printTrack(const TrackInfo *info)
{
    printf("%s%s%s: %d ch, %d kbit/s, %d Hz, %d s\n", info->TrackName, info->ArtistName[0] ? " / " : "",
           info->ArtistName, info->Channels, info->BitRate, info->SamplingRate, info->TotalSeconds);
    fflush(stdout);
}

int main(int argc, char **argv)
{
    const char *files[64];
    int fileCount = 0;
    const char *out = NULL;
    int bands[10] = {0};
    int haveBands = 0, pitch = 100, speed = 1, volume = 100, skipSilence = 0, stats = 0;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(a, "--eq") == 0 && value) {
            if (!parseBands(value, bands)) {
                fprintf(stderr, "vbmp3-play: --eq wants ten values -128..128 joined by commas\n");
                return 2;
            }
            haveBands = 1;
            ++i;
        } else if (strcmp(a, "--pitch") == 0 && value) {
            pitch = atoi(value);
            ++i;
        } else if (strcmp(a, "--speed") == 0 && value) {
            speed = atoi(value);
            ++i;
        } else if (strcmp(a, "--volume") == 0 && value) {
            volume = atoi(value);
            ++i;
        } else if (strcmp(a, "--skip-silence") == 0) {
            skipSilence = 1;
        } else if (strcmp(a, "--stats") == 0) {
            stats = 1;
        } else if (strcmp(a, "--out") == 0 && value) {
            out = value;
            ++i;
        } else if (a[0] == '-' || fileCount == (int)(sizeof files / sizeof files[0])) {
            usage();
            return 2;
        } else {
            files[fileCount++] = a;
        }
    }
    if (fileCount == 0) {
        usage();
        return 2;
    }
    if (!ok(vbmp3_init())) {
        printError("the engine cannot start");
        return 1;
    }
    if (out && !ok(vbmp3_setOutput(out))) {
        printError("unknown output");
        return 2;
    }
    vbmp3_setSkipLeadingSilence(skipSilence);
    if (!ok(vbmp3_setPitch(pitch))) {
        fprintf(stderr, "vbmp3-play: pitch must be 60..200\n");
        return 2;
    }
    if (!ok(vbmp3_setStepPitch(speed, speed == 1 ? 10 : 5))) {
        fprintf(stderr, "vbmp3-play: speed must be 1, 2 or 3\n");
        return 2;
    }
    if (volume < 0 || volume > 100) {
        fprintf(stderr, "vbmp3-play: volume must be 0..100\n");
        return 2;
    }
    if (haveBands)
        vbmp3_setEqualizer(bands);
    if (haveBands || volume != 100) {
        vbmp3_setSoftVolume(volume, volume);
        vbmp3_reload();
    }
    TrackInfo info;
    int current = 0;
    if (!ok(vbmp3_open(files[0], &info))) {
        printError("cannot open the file");
        vbmp3_free();
        return 1;
    }
    printTrack(&info);
    if (fileCount > 1 && !ok(vbmp3_setNext(files[1])))
        printError("the next file follows after the end");
    int changes = 0;
    char notice[256];
    if (ok(vbmp3_getOutputNotice(notice, (int)sizeof notice)))
        fprintf(stderr, "vbmp3-play: %s\n", notice);
    char before[256] = "";
    vbmp3_getLastError(before, (int)sizeof before);
    vbmp3_play();
    int position = 0;
    int state = vbmp3_getState(&position);
    int lastPrinted = -1;
    long long lastFrames = -1, lastNs = 0;
    for (;;) {
        if (vbmp3_getTrackChanges() > changes) {
            /* The next song is being heard now. */
            ++changes;
            ++current;
            vbmp3_getTrackInfo(&info);
            printTrack(&info);
            lastPrinted = -1;
            lastFrames = -1;
            if (current + 1 >= fileCount)
                vbmp3_setNext(NULL);
            else if (!ok(vbmp3_setNext(files[current + 1])))
                printError("the next file follows after the end");
        }
        if (state == 0) {
            if (current + 1 >= fileCount)
                break;
            /* The list goes on as it did before gapless play: open and play. */
            ++current;
            changes = 0;
            if (!ok(vbmp3_open(files[current], &info))) {
                printError("cannot open the file");
                break;
            }
            printTrack(&info);
            if (current + 1 < fileCount && !ok(vbmp3_setNext(files[current + 1])))
                printError("the next file follows after the end");
            vbmp3_play();
            state = vbmp3_getState(&position);
            continue;
        }
        if (position != lastPrinted) {
            printf("%02d:%02d / %02d:%02d  %s\n", position / 60, position % 60, info.TotalSeconds / 60,
                   info.TotalSeconds % 60, state == 1 ? "playing" : "paused");
            fflush(stdout);
            lastPrinted = position;
        }
        /* The position is printed in whole seconds: the next look is when the
           next second (or the end) should be heard, so that each is shown in
           time while the engine's threads are left alone in between. */
        const long long frames = vbmp3_getPlaySamples();
        const long long now = nowNs();
        sleepMs(nextLookMs(frames, vbmp3_getTotalSamples(), info.SamplingRate, lastFrames, now - lastNs));
        lastFrames = frames;
        lastNs = now;
        state = vbmp3_getState(&position);
    }
    char message[256];
    /* A track that ended by itself leaves the last error as it was; a new one
       (the device went away) is told. */
    if (ok(vbmp3_getLastError(message, (int)sizeof message)) && strcmp(message, before) != 0)
        fprintf(stderr, "vbmp3-play: %s\n", message);
    printf("stopped\n");
    if (stats)
        printf("underruns: %d\n", vbmp3_getUnderruns(0));
    vbmp3_close();
    vbmp3_free();
    return 0;
}
