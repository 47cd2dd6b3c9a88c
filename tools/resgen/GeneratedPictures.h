#pragma once

#include <QImage>

#include <span>

// One picture resource drawn from code: its resource number, size and painter.
struct GeneratedPicture
{
    int number;
    int width;
    int height;
    void (*draw)(QImage &image); // the image is transparent when handed over
};

// Every picture the generator writes, in resource number order.
std::span<const GeneratedPicture> GeneratedPictures();
