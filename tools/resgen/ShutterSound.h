#pragma once

#include <QByteArray>

// The shutter sound (resource 144): a short mechanical click synthesised from decaying
// noise bursts, as a complete WAVE file (PCM, 16-bit, mono, 22050 Hz). The same bytes
// on every run.
QByteArray MakeShutterWave();
