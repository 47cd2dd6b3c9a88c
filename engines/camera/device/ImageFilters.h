#pragma once

#include <opencv2/core.hpp>

// The picture treatments of a photograph. Pure functions; safe from any thread.
namespace imagefilters {

enum ColourMode { kBlackWhite = 0, kGrey = 1, kColour = 2 };

// Converts an RGB picture to the colour mode: 2 keeps RGB, 1 gives grey, 0 gives black
// and white by an adaptive threshold (each pixel against its neighbourhood), so text
// stays readable when the light falls unevenly across the page. Unknown modes keep RGB.
cv::Mat ApplyColourMode(const cv::Mat &rgb, int colourMode);

// Whitens the paper of a photographed page and keeps ink and pictures: the light
// falling on the paper is modelled as a smooth surface fitted to the paper's brightest
// parts, divided out, and what is then nearly white becomes white.
cv::Mat RemoveBackground(const cv::Mat &rgb);

// Rotates by quarter turns clockwise (negative: anticlockwise).
cv::Mat Turn(const cv::Mat &picture, int quarterTurns);

} // namespace imagefilters
