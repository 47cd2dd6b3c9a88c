#pragma once

#include <opencv2/core.hpp>

#include <string>

// Picture files as OpenCV matrices for the engine's page work: RGB (CV_8UC3) or grey
// (CV_8UC1), read with the core codecs and their decode limits.
namespace picturemat {

// False when the path is not a regular file or not a picture the codecs read.
bool Load(const std::string &path, cv::Mat &picture, int &dpiX, int &dpiY);

} // namespace picturemat
