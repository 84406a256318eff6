#pragma once

// Writes animated character files (dib_char.h describes the layout) of the
// three versions from gestures held in memory: our tools make sample
// characters with it and the tests make their files. Gesture records follow
// the index in the order of the gestures, each written once.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

class TDibObject;

struct TCharFrameData {
    uint32_t During = 1; // ticks
    int32_t Dx = 0; // move once the frame has ended, pixels at scale 1
    int32_t Dy = 0;
    // Versions 1 and 2: the frame's own picture (not owned); not used in version 3.
    const TDibObject* Picture = nullptr;
};

struct TCharGestureData {
    QString Name; // at most 15 characters are kept
    bool EnableReturn = false;
    uint8_t Style = 0; // 0 once, 1 forward and back, 2 from the start again
    QString PrevGes;
    QString NextGes;
    // Version 3: the picture strip with its frame table (not owned); frame N
    // of the gesture shows strip frame N - 1.
    const TDibObject* Strip = nullptr;
    std::vector<TCharFrameData> Frames;
    // Written after the frames as the skipped block.
    QByteArray Trailing;
};

struct TCharFileData {
    uint32_t Version = 0x00030000;
    QString Name;
    int32_t Width = 0; // pixels at scale 1
    int32_t Height = 0;
    std::vector<TCharGestureData> Gestures;
};

// The file's bytes, pictures stored at Quality (100: without loss). Empty when
// a picture the version needs is missing or cannot be written, or there are
// more than 65535 gestures or frames in a gesture.
QByteArray WriteCharacterFile(const TCharFileData& AData, uint16_t Quality = 100);

// WriteCharacterFile into a file, replacing it atomically; false when nothing
// could be written.
bool SaveCharacterFile(const QString& AFileName, const TCharFileData& AData, uint16_t Quality = 100);

} // namespace mirelo
