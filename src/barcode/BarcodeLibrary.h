#pragma once

#include "XBarcodeKit.h"
#include "platform/RuntimeLibrary.h"

#include <QString>

#include <mutex>
#include <type_traits>

// Every operation of the barcode library: X(name, return type, parameters, arguments).
#define TERVIO_BARCODE_LIBRARY_OPERATIONS(X)                                                                   \
    X(LaLibBarcode_Decode, int, (const uint8_t *pixels, int width, int height), (pixels, width, height))       \
    X(LaLibGetBarCodeString, const char *, (int index), (index))                                               \
    X(LaLibGetBarCodeTypeString, const char *, (int index), (index))                                           \
    X(LaLibGetBarCodeBytes, const char *, (int index, int *length), (index, length))                           \
    X(GetBarCodeTypeXpos, int, (int index), (index))                                                           \
    X(GetBarCodeTypeYpos, int, (int index), (index))                                                           \
    X(LaLibBarcode_DecodeEach, int,                                                                            \
      (const uint8_t *pixels, int width, int height, LaLibBarcodeFound found, void *context),                   \
      (pixels, width, height, found, context))                                                                 \
    X(LaLibBarcode_DecodeEachBytes, int,                                                                       \
      (const uint8_t *pixels, int width, int height, LaLibBarcodeFoundBytes found, void *context),              \
      (pixels, width, height, found, context))

// The program's binding of libXBarcodeKit.so. Each operation is a method of the same
// name that calls the library when the library and the export are there, and otherwise
// yields 0 or no text.
//
// Bound and unbound on the UI thread by its owner (the main window); the operations are
// called from barcode workers. The library keeps the codes of its last decode in its
// own state, so a worker holds Lock() for one whole pass: the decode and every getter
// call that reads its codes. LaLibBarcode_DecodeEach, where the library has it, needs no
// lock and may run on several threads at once. Unbind only when no worker can still be
// using it.
class BarcodeLibrary
{
public:
    BarcodeLibrary() = default;
    ~BarcodeLibrary() { Unbind(); }
    BarcodeLibrary(const BarcodeLibrary &) = delete;
    BarcodeLibrary &operator=(const BarcodeLibrary &) = delete;

    // Loads libXBarcodeKit.so from the program's folder, dropping an earlier binding.
    bool Bind();
    // Loads the library from a given file (tests, and a replacement library).
    bool BindPath(const QString &path);
    void Unbind();
    bool IsBound() const { return m_library.IsLoaded(); }

    // Serialises the library between workers.
    std::mutex &Lock() const { return m_lock; }

#define TERVIO_DECLARE_OP(name, ret, params, args)                                                             \
    ret name params const                                                                                      \
    {                                                                                                          \
        return m_##name ? m_##name args : std::type_identity_t<ret>{};                                         \
    }                                                                                                          \
    bool Has##name() const { return m_##name != nullptr; }
    TERVIO_BARCODE_LIBRARY_OPERATIONS(TERVIO_DECLARE_OP)
#undef TERVIO_DECLARE_OP

private:
    void ResolveAll();

    platform::RuntimeLibrary m_library;
    mutable std::mutex m_lock;
#define TERVIO_DECLARE_ENTRY(name, ret, params, args) ret(*m_##name) params = nullptr;
    TERVIO_BARCODE_LIBRARY_OPERATIONS(TERVIO_DECLARE_ENTRY)
#undef TERVIO_DECLARE_ENTRY
};
