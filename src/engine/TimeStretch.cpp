/*
 * Runs interleaved float frames through SoundTouch: configure sets the format, put and receive
 * then move blocks in and out, and finish pushes out the tail. setParams may change pitch and
 * speed between blocks, and its two stored values decide whether the stage is bypassed.
 */
#include "TimeStretch.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>

namespace engine
{

TimeStretch::TimeStretch() : st_(std::make_unique<soundtouch::SoundTouch>()) {}
TimeStretch::~TimeStretch() = default;

void TimeStretch::configure(int sampleRate, int channels)
{
    st_->setSampleRate(static_cast<unsigned>(sampleRate));
    st_->setChannels(static_cast<unsigned>(channels));
    st_->setSetting(SETTING_USE_QUICKSEEK, 1);
    st_->clear();
}

bool TimeStretch::setParams(int pitchPercent, int speed)
{
    pitchPercent = std::clamp(pitchPercent, 60, 200);
    speed = std::clamp(speed, 1, 3);
    if (pitchPercent == pitch_ && speed == speed_)
        return false;
    const bool wasBypassed = bypassed();
    pitch_ = pitchPercent;
    speed_ = speed;
    st_->setPitch(pitch_ / 100.0);
    st_->setTempo(speed_);
    // Buffered frames are dropped only on crossing into or out of bypass: 100 to 120 % at x1
    // clears and returns true, 120 to 130 % keeps them and returns false.
    if (wasBypassed != bypassed()) {
        st_->clear();
        return true;
    }
    return false;
}

void TimeStretch::put(const float *interleaved, long frames)
{
    st_->putSamples(interleaved, static_cast<unsigned>(frames));
}

long TimeStretch::receive(float *interleaved, long maxFrames)
{
    return static_cast<long>(st_->receiveSamples(interleaved, static_cast<unsigned>(maxFrames)));
}

void TimeStretch::finish()
{
    st_->flush();
}

void TimeStretch::clear()
{
    st_->clear();
}

double TimeStretch::pendingTrackFrames() const
{
    // Each finished frame stands for speed_ track frames: at x2, 100 unprocessed and 200 finished
    // make 500.
    return st_->numUnprocessedSamples() + static_cast<double>(st_->numSamples()) * speed_;
}

} // namespace engine
