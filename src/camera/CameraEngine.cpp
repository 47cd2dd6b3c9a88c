/*
 * Fills and empties the table of engine entries: binding drops an earlier library, loads one and
 * looks up each operation, and unbinding nulls the entries before the unload, so none is left
 * pointing into it.
 */
#include "CameraEngine.h"

bool CameraEngine::Bind()
{
    Unbind();
    m_library.Load(QStringLiteral("ZadidIrur"));
    ResolveAll();
    return IsBound();
}

bool CameraEngine::BindPath(const QString &path)
{
    Unbind();
    m_library.LoadPath(path);
    ResolveAll();
    return IsBound();
}

void CameraEngine::Unbind()
{
#define TERVIO_CLEAR_ENTRY(name, ret, params, args) m_##name = nullptr;
    TERVIO_CAMERA_ENGINE_OPERATIONS(TERVIO_CLEAR_ENTRY)
#undef TERVIO_CLEAR_ENTRY
    m_library.Unload();
}

void CameraEngine::ResolveAll()
{
#define TERVIO_RESOLVE_ENTRY(name, ret, params, args) m_library.Bind(m_##name, #name);
    TERVIO_CAMERA_ENGINE_OPERATIONS(TERVIO_RESOLVE_ENTRY)
#undef TERVIO_RESOLVE_ENTRY
}
