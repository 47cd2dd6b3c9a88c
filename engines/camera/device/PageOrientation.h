#pragma once

#include <opencv2/core.hpp>

#include <vector>

// Which way up a page of text lies in a picture that says nothing about it (a scan, or a
// photograph without an orientation tag): taken sideways or upside down, it is turned
// upright before it is saved or read. Measured from the print alone, cheaply (a small
// copy of the picture, no recognition), in three stages:
//
//  1. Letters: the ink of the small copy, cut into blobs the size of letters.
//  2. Line direction: each letter's nearest neighbour lies along its line far more often
//     than across it (letters stand closer than lines), so the directions to the nearest
//     neighbours say whether the lines run across the picture or up and down it.
//  3. Which way up: in a line of Latin, Greek or Cyrillic print the letters' feet stand
//     on one baseline while many heads rise above the others (capitals, b d f h k l t),
//     and few feet drop below (g j p q y). Upside down it is the other way round.
//
// The measure decides only on clear evidence: print too small in the picture to see
// its letters' heads and feet, a page whose lines cannot be told apart,
// or whose letters are as high above as below (Chinese, Japanese, Korean, a picture with
// no text), is left as it lies. Vertical lines are turned only when stage 3 then finds
// the print clearly upright one way, so that a page written in columns is not turned
// (the text recognition half asks Tesseract about such pages, ScriptOrientation).
//
// Pure functions; safe from any thread.
namespace pageorientation {

// A letter-sized blob of ink in the small copy.
struct Letter
{
    cv::Rect box;
    cv::Point2f centre;
};

enum class Lines { Across, UpAndDown, Unclear };

// What the stage 3 tally found: letters rising above their neighbours' heads and
// dropping below their neighbours' feet.
struct HeadsAndFeet
{
    int risers = 0;
    int droppers = 0;
    int letters = 0; // letters that had enough neighbours on their line to be compared
};

// The turn that makes the page upright.
struct Uprighting
{
    int quarterTurns = 0; // clockwise: 0 upright already (or undecided), 1, 2 or 3
    bool decided = false; // the print told which way up it stands
    Lines lines = Lines::Unclear;
    HeadsAndFeet tally; // of the turned page
    double letterHeight = 0; // the typical letter's, in the small copy
};

// The ink of a grey picture (CV_8UC1) of any size: a small copy, 255 where the picture
// is darker than its neighbourhood (print, not the desk's shade); `scale` receives the
// factor from the picture to the small copy.
cv::Mat InkOf(const cv::Mat &grey, double *scale = nullptr);
// Stage 1: the letters of a grey picture, in the small copy of InkOf.
std::vector<Letter> FindLetters(const cv::Mat &grey, double *scale = nullptr);
// The same on a ready binary ink mask (255 ink) at the working size.
std::vector<Letter> LettersOfInk(const cv::Mat &ink);
// Stage 2.
Lines LineDirection(const std::vector<Letter> &letters);
// Stage 3, on letters whose lines run across.
HeadsAndFeet CountHeadsAndFeet(const std::vector<Letter> &letters);
// +1 clearly upright, -1 clearly upside down, 0 undecided.
int UprightVerdict(const HeadsAndFeet &tally);

// All stages on a picture (grey or RGB).
Uprighting Measure(const cv::Mat &picture);

// The picture turned clockwise by a number of quarter turns (0 gives it as it is).
cv::Mat Turned(const cv::Mat &picture, int quarterTurns);
// Where a point of the turned picture lies in the picture before it was turned.
cv::Point2f UnturnedPoint(cv::Point2f turned, cv::Size original, int quarterTurns);

} // namespace pageorientation
