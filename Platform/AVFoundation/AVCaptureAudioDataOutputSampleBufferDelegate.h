/*
 * Declares the callback an audio output makes for each sample it hands over; the forward
 * declaration avoids a circular include with the output's header.
 */
#pragma once

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/CMSampleBuffer.h"

class AVCaptureAudioDataOutput;

class AVCaptureAudioDataOutputSampleBufferDelegate {
public:
    virtual ~AVCaptureAudioDataOutputSampleBufferDelegate() = default;
    virtual void captureOutput(AVCaptureAudioDataOutput& output, const CMSampleBuffer& sampleBuffer,
                               AVCaptureConnection& connection) = 0;
};
