#pragma once

#include <QImage>

#include <string>
#include <vector>

// Grey pictures that hold no barcode, made procedurally: noise of several kinds and
// strengths, wood and fabric textures, pages of text and photographs of a desk, the
// surfaces a document camera sees when no code lies under it. A reader must find
// nothing in any of them. Deterministic: the same seed gives the same pictures.
namespace codeless {

struct Picture
{
    std::string name;
    QImage grey;   // Format_Grayscale8
};

QImage GaussianNoise(int width, int height, int mean, int sigma, unsigned seed);
QImage SaltAndPepper(int width, int height, int percent, unsigned seed);
// Noise smoothed over a box of radius rx by ry: the grain of paper, plaster or stone,
// stretched along one direction when the radii differ.
QImage Grain(int width, int height, int rx, int ry, int contrast, unsigned seed);
// Wood: dark and light rings of about `period` pixels, warped, along `degrees`.
QImage Wood(int width, int height, double period, double degrees, unsigned seed);
// A woven cloth: threads of `thread` pixels crossing over and under, with fibre noise.
QImage Fabric(int width, int height, int thread, unsigned seed);
// A printed page of text lines, slightly turned, with camera noise.
QImage TextPage(int width, int height, unsigned seed);
// A photograph of a desk: wood under uneven light, a sheet of text, a keyboard's
// keys, a pen, shadows and noise.
QImage Desk(int width, int height, unsigned seed);

// Every kind above at several strengths, each width x height.
std::vector<Picture> Corpus(int width, int height);

} // namespace codeless
