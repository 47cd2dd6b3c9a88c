/*
 * Loads the barcode library and looks up one function pointer for each listed operation, dropping
 * any earlier binding first.
 */
#include "BarcodeLibrary.h"

bool BarcodeLibrary::Bind()
{
    Unbind();
    m_library.Load(QStringLiteral("XBarcodeKit"));
    ResolveAll();
    return IsBound();
}

bool BarcodeLibrary::BindPath(const QString &path)
{
    Unbind();
    m_library.LoadPath(path);
    ResolveAll();
    return IsBound();
}

void BarcodeLibrary::Unbind()
{
// Cleared before the library is unloaded, so that no pointer is left leading into it.
#define TERVIO_CLEAR_ENTRY(name, ret, params, args) m_##name = nullptr;
    TERVIO_BARCODE_LIBRARY_OPERATIONS(TERVIO_CLEAR_ENTRY)
#undef TERVIO_CLEAR_ENTRY
    m_library.Unload();
}

void BarcodeLibrary::ResolveAll()
{
#define TERVIO_RESOLVE_ENTRY(name, ret, params, args) m_library.Bind(m_##name, #name);
    TERVIO_BARCODE_LIBRARY_OPERATIONS(TERVIO_RESOLVE_ENTRY)
#undef TERVIO_RESOLVE_ENTRY
}
