#pragma once

#include <stdexcept>
#include <string>

// A failure inside the PDF library: one of the PDF_ERR_ numbers and a message. Thrown
// by PdfDocument and turned into the handle's error state at the C interface.
class PdfError : public std::runtime_error
{
public:
    PdfError(int number, const std::string &message) : std::runtime_error(message), m_number(number) {}
    int Number() const { return m_number; }

private:
    int m_number;
};
