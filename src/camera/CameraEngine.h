/*
 * Turns one list of operations into an engine interface bound at run time. Each row of the list
 * becomes a function pointer, a method that calls through it and a Has test, and the source file
 * expands the same list to look the pointers up and to null them. Bind or BindPath fills the
 * pointers and callers then use the methods. A null pointer makes a call a no-op or a zero result,
 * so callers need not test first. A new row extends all of these together, so nothing else has to
 * be kept in step.
 */
#pragma once

#include "ZadidIrur.h"
#include "platform/RuntimeLibrary.h"

#include <QString>

#include <type_traits>

// Every operation of the camera engine: X(name, return type, parameters, arguments).
#define TERVIO_CAMERA_ENGINE_OPERATIONS(X)                                                                     \
    X(InitStack, void, (), ())                                                                               \
    X(ScanVideoDevice, void, (), ())                                                                         \
    X(UnInitStack, void, (), ())                                                                             \
    X(AddPidVidList, void, (int pid, int vid, int flag), (pid, vid, flag))                                   \
    X(CreateVideoDevice, TvDevice, (int index, int reserved, TvWindow *window), (index, reserved, window))   \
    X(StartPreview, void, (TvDevice dev), (dev))                                                             \
    X(CloseVideoDevice, void, (TvDevice dev), (dev))                                                         \
    X(VideoFit, void, (TvDevice dev), (dev))                                                                 \
    X(SetSelect, void, (TvDevice dev), (dev))                                                                \
    X(ZoomIn, void, (TvDevice dev), (dev))                                                                   \
    X(ZoomOut, void, (TvDevice dev), (dev))                                                                  \
    X(RotateLeft, void, (TvDevice dev), (dev))                                                               \
    X(RotateRight, void, (TvDevice dev), (dev))                                                              \
    X(StopRecord, void, (TvDevice dev), (dev))                                                               \
    X(SetVideoPos, void, (TvDevice dev, int x, int y, int w, int h), (dev, x, y, w, h))                      \
    X(EnableAutoCrop, void, (TvDevice dev, int on), (dev, on))                                               \
    X(EnableAutoGrap, void, (TvDevice dev, int on), (dev, on))                                               \
    X(VideoIsBian, int, (TvDevice dev), (dev))                                                              \
    X(PreviewMouse, void, (TvDevice dev, int event, int x, int y), (dev, event, x, y))                       \
    X(GetImageFromCam, const TvImage *,                                                                        \
      (TvDevice dev, int colourMode, int reserved0, int reserved200, int quality, int removeBackground),       \
      (dev, colourMode, reserved0, reserved200, quality, removeBackground))                           \
    X(GetImageFromCamD, const TvImage *,                                                                       \
      (TvDevice dev, int colourMode, int reserved0, int reserved200, int quality, int removeBackground),       \
      (dev, colourMode, reserved0, reserved200, quality, removeBackground))                           \
    X(GetImagePagesFromCam, int,                                                                               \
      (TvDevice dev, int colourMode, int reserved0, int reserved200, int quality, int removeBackground),       \
      (dev, colourMode, reserved0, reserved200, quality, removeBackground))                                   \
    X(GetImagePageAt, const TvImage *, (TvDevice dev, int index), (dev, index))                               \
    X(TakeShot, TvShot, (TvDevice dev, int waitMs), (dev, waitMs))                                             \
    X(DevelopShot, int,                                                                                        \
      (TvShot shot, int kind, int colourMode, int reserved200, int quality, int removeBackground),             \
      (shot, kind, colourMode, reserved200, quality, removeBackground))                                       \
    X(ShotPictureAt, const TvImage *, (TvShot shot, int index), (shot, index))                                \
    X(ShotFrameSize, int, (TvShot shot, int *width, int *height, int *turned), (shot, width, height, turned)) \
    X(ReleaseShot, void, (TvShot shot), (shot))                                                               \
    X(StartRecord, int, (TvDevice dev, const char *path, int reserved, int sizeIndex),                         \
      (dev, path, reserved, sizeIndex))                                                                     \
    X(GetResolutionNum, int, (TvDevice dev), (dev))                                                         \
    X(GetResolutionIndexWidth, int, (TvDevice dev, int index), (dev, index))                                \
    X(GetResolutionIndexHeight, int, (TvDevice dev, int index), (dev, index))                               \
    X(GetCurtResolutionWidth, int, (TvDevice dev), (dev))                                                   \
    X(GetCurtResolutionHeight, int, (TvDevice dev), (dev))                                                  \
    X(SetResolution, void, (TvDevice dev, int width, int height), (dev, width, height))                      \
    X(IsMjpegSupport, int, (TvDevice dev), (dev))                                                           \
    X(SetMjpegFormat, void, (TvDevice dev, int on), (dev, on))                                               \
    X(GetVideoPro, int, (TvDevice dev, int property, int query), (dev, property, query))                    \
    X(SetVideoPro, void, (TvDevice dev, int property, int value, int automatic), (dev, property, value, automatic)) \
    X(OCRisSupport, int, (), ())                                                                            \
    X(CreateOcrEngine, TvOcrEngine, (TvWindow *window), (window))                                           \
    X(DestoryOcrEngine, void, (TvOcrEngine engine), (engine))                                                \
    X(SetCurrentLOCRanguage, void, (TvOcrEngine engine, const char *key), (engine, key))                     \
    X(AddOCRList, void, (TvOcrEngine engine, const char *picture, const char *resultBase),                     \
      (engine, picture, resultBase))                                                                         \
    X(GetOcrListLen, int, (TvOcrEngine engine), (engine))                                                   \
    X(GetOcrListAt, const TvOcrItem *, (TvOcrEngine engine, int index), (engine, index))

// The program's binding of the camera engine library. Each operation is a method of
// the same name that calls the engine when the library and the export are there, and
// otherwise does nothing and yields 0, false or no picture. Owned by the main window,
// used on the UI thread, except the shot operations, which a capture session's worker
// calls (the engine allows any thread for them); binding and unbinding happen only
// while no worker uses it.
class CameraEngine
{
public:
    // Starts with no library and null entries, so the operations can already be called and do
    // nothing until a bind succeeds.
    CameraEngine() = default;
    // Unloads the library with the object, so every call into the engine has to be over by then.
    ~CameraEngine() { Unbind(); }
    // A copy would carry the same entry pointers, and they could be left dangling once the other
    // object unloaded the library.
    CameraEngine(const CameraEngine &) = delete;
    // Declaring the copy operations also keeps the compiler from generating moves, so the object
    // stays where it was created.
    CameraEngine &operator=(const CameraEngine &) = delete;

    // Loads libZadidIrur.so from the program's folder, dropping an earlier binding.
    bool Bind();
    // Loads the engine from a given file (tests, and a replacement engine).
    bool BindPath(const QString &path);
    // Drops every entry and unloads the library.
    void Unbind();
    // True means that the library is loaded, not that every export was found: ResolveAll reports
    // nothing back. Ask the Has method of an operation to learn whether that one can be called.
    bool IsBound() const { return m_library.IsLoaded(); }
    // Unloading through this reference would bypass Unbind and leave the entries set, so loading
    // and unloading belong to the methods above.
    platform::RuntimeLibrary &Library() { return m_library; }

// The parameter and argument lists arrive with their own parentheses, which lets their commas pass
// through the macro. The ZoomIn row, for example, becomes a method taking dev that calls
// m_ZoomIn(dev) if that pointer is set. Void operations take the first branch because they have no
// value to return. In the other one type_identity_t gives a pointer type such as const TvImage * a
// form that accepts {}, which yields null.
#define TERVIO_DECLARE_OP(name, ret, params, args)                                                             \
    ret name params const                                                                                      \
    {                                                                                                          \
        if constexpr (std::is_void_v<ret>) {                                                                   \
            if (m_##name)                                                                                      \
                m_##name args;                                                                                 \
        } else {                                                                                               \
            return m_##name ? m_##name args : std::type_identity_t<ret>{};                                     \
        }                                                                                                      \
    }                                                                                                          \
    bool Has##name() const { return m_##name != nullptr; }
    // A missing operation and a real zero look alike to the caller: GetResolutionNum gives 0 both
    // without an engine and for a camera that reports no sizes. HasGetResolutionNum tells the two
    // apart. The methods are const because the pointers do not change, even where the call changes
    // the state of the device.
    TERVIO_CAMERA_ENGINE_OPERATIONS(TERVIO_DECLARE_OP)
#undef TERVIO_DECLARE_OP

private:
    // Expects a library freshly loaded and the old entries already nulled, the order both bind
    // methods keep.
    void ResolveAll();

    // The entries below point into this library, so they are valid only while it stays loaded.
    platform::RuntimeLibrary m_library;
// Each pointer starts as null, which is what makes an object that was never bound harmless to
// call.
#define TERVIO_DECLARE_ENTRY(name, ret, params, args) ret(*m_##name) params = nullptr;
    // The pointer types come from the rows alone, and the lookup goes by name, so the compiler
    // cannot notice a row that disagrees with the library. A wrong parameter or return type shows
    // up only as undefined behaviour at the call. The row's name is also the exact export string,
    // so an unusual spelling such as DestoryOcrEngine must not be tidied here.
    TERVIO_CAMERA_ENGINE_OPERATIONS(TERVIO_DECLARE_ENTRY)
#undef TERVIO_DECLARE_ENTRY
};
