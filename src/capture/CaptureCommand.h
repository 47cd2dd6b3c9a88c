#pragma once

// The commands the capture window carries out, sent to it as msg::kCaptureCommand with
// the code in wparam.
enum class CaptureCommand : int {
    Photograph = 0,    // one face, then the shutter sound
    Nothing = 1,
    ZoomIn = 2,
    ZoomOut = 3,
    RotateLeft = 4,
    RotateRight = 5,
    SwitchCamera = 6,  // posted
    Record = 7,        // lparam: the new recording state; non-zero starts a recording
    Delete = 8,        // the selected thumbnail and its file
    BothFaces = 9,     // both faces as one picture, then the shutter sound
    FullScreen = 10,   // lparam 0 enters full screen, non-zero leaves it
};
